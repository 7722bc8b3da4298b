// The tools' command line: one table of options for quavette-render and
// quavette-play, one parser and one --help made from the table, so that an
// option means the same in both and is refused in the same words.
//
// Every option has a long form (--song N, --song=N) and the common ones a
// short form too (-s N, -sN). "--" ends the options; "-" is a file name.
#ifndef QUAVETTE_TOOLS_COMMON_TOOL_OPTIONS_H
#define QUAVETTE_TOOLS_COMMON_TOOL_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "quavette.h"

enum class Tool { Render, Play };

struct ToolOptions {
  std::vector<std::string> inputs;  // the tune files; the renderer's empty list: the built-in tune
  // Both tools.
  unsigned song = 0;                // -s N, 1-based; 0: each tune's default song
  bool all_songs = false;           // -s all (the renderer)
  bool has_length = false;          // -t given
  uint64_t length = 0;              // -t, samples from `begin` on; 0 with has_length: no end
  uint64_t begin = 0;               // -b, the song's sample where output starts
  std::string songlengths;          // --songlengths FILE
  // What a user hears by default is what a C64 plays; the library's own
  // defaults (simple, plain) stay for programs that embed it.
  uint8_t machine = PlayerMachineCompatible;  // -c, --machine
  std::string chip = "auto";        // --chip
  uint32_t muted = 0;               // -u N, repeatable: QuavetteEngineMuteVoices's mask
  // quavette-render.
  std::string output;               // -o: one output's file, "-" for standard output
  std::string folder;               // -d: where outputs go; empty: the current folder
  bool tree = false;                // --tree: outputs mirror the tunes' folders below -d
  uint64_t fade = 0;                // --fade, samples at the end faded to silence
  unsigned jobs = 0;                // -j; 0: one per core
  bool mono = false;                // -m
  bool force = false;               // --force: replace read-only targets
  bool info = false;                // --info
  std::string writes;               // --writes FILE: the output's sound-chip writes
  bool stems = false;               // --stems: a WAV file per voice beside each output
  // quavette-play.
  std::string device = "default";   // -D: the ALSA device
  bool quiet = false;               // -q: no display

  bool compatible() const { return machine == PlayerMachineCompatible; }
  // QuavetteEngineSetChip's value for --chip.
  uint8_t chip_setting() const {
    return chip == "plain" ? PlayerChipPlain : chip == "6581" ? PlayerChip6581 : chip == "8580" ? PlayerChip8580 : PlayerChipAuto;
  }
};

enum class OptionsOutcome { Run, Done, Failed };

// Fills options from argv for the tool. Done after --help or --version
// (printed to stdout); Failed with a one-line message in `error`.
OptionsOutcome ParseToolOptions(Tool tool, int argc, char **argv, ToolOptions &options, std::string &error);

// The tool's --help text, made from the table.
std::string ToolUsage(Tool tool);

// Sets the engine's machine (and its chip, where the library offers the
// choice) as the options ask, before the load, as both take effect from
// it; and mutes the voices -u names.
void ApplyMachineOptions(QuavetteEngine *engine, const ToolOptions &options);

// The tool's name as its messages start with it: "quavette-render".
const char *ToolName(Tool tool);

#endif
