// --stems: beside an output, one WAV file per voice (NAME-v1.wav, -v2, -v3),
// each the song as heard with that voice alone sounding, through the
// filter where the voice is routed to it. Rendered in the same pass as the
// output, by an engine per voice that runs the same song with the other
// voices muted, so every stem has the output's span, fade and format.
//
// How exact: the mix is saturate((direct + filtered) x volume), each stem
// the same with one voice's share. Without the filter the stems add up to
// the output exactly wherever the mix does not saturate (a fade rounds
// each file on its own, a sample apart at most per file). Through the
// filter each stem runs the integer filter on its own voice: the filter is
// linear but for its rounding, so the sum stays within a few steps of the
// output (measured: tests/tools).
#ifndef QUAVETTE_TOOLS_RENDER_STEMS_H
#define QUAVETTE_TOOLS_RENDER_STEMS_H

#include <memory>
#include <string>
#include <vector>

#include "output_file.h"
#include "owned_engine.h"

class Stems {
 public:
  // The stems' file names for an output: NAME.wav gives NAME-v1.wav ...
  static std::vector<std::string> Paths(const std::string &output, unsigned voices);

  // One engine and one partial file per voice; false with a message.
  bool Open(const std::string &output, unsigned voices, std::string &error);
  size_t Count() const { return engines_.size(); }
  QuavetteEngine *EngineOf(size_t voice) const { return engines_[voice]->get(); }
  OutputFile &FileOf(size_t voice) { return *files_[voice]; }
  // The mask that leaves only this voice sounding: every other voice and
  // every chip's volume-register samples muted.
  static uint32_t SoloMask(size_t voice);
  bool Commit(std::string &error);
  void Abandon();

 private:
  std::vector<std::unique_ptr<Engine>> engines_;
  std::vector<std::unique_ptr<OutputFile>> files_;
};

#endif
