// The player's command line.
#ifndef QUAVETTE_TOOLS_PLAY_OPTIONS_H
#define QUAVETTE_TOOLS_PLAY_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "quavette.h"

struct PlayOptions {
  std::vector<std::string> files;
  std::string device = "default";
  unsigned song = 0;               // -s, 1-based; 0: each tune's default song
  uint32_t length = 180 * 44100;   // -t in samples: how long a song the database does not list plays; 0: no end
  uint32_t start = 0;              // -b in samples: where each file's song starts
  std::string song_lengths;        // --songlengths
  uint8_t machine = PlayerMachineCompatible;  // --machine, -c; as the renderer
  uint8_t chip = PlayerChipAuto;              // --chip
  bool quiet = false;              // -q: no display
};

enum class ParseResult { Play, Exit, Fail };

// Fills options from argv. Exit: help or version printed; Fail: message
// holds what is wrong.
ParseResult ParseOptions(int argc, char **argv, PlayOptions &options, std::string &message);

#endif
