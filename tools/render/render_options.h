// The renderer's command line, read in one place into one record.
#ifndef QUAVETTE_TOOLS_RENDER_OPTIONS_H
#define QUAVETTE_TOOLS_RENDER_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "quavette.h"

struct RenderOptions {
  std::vector<std::string> inputs;  // empty: the built-in tune
  std::string output;               // -o: one output's file, "-" for standard output
  std::string folder;               // -d: where outputs go; empty: the current folder
  bool all_songs = false;           // -s all
  unsigned song = 0;                // -s N, 1-based; 0: the tune's default song
  bool has_length = false;          // -t given
  uint64_t length = 0;              // -t, samples from `begin` on
  uint64_t begin = 0;               // -b, the song's sample the output starts at
  uint64_t fade = 0;                // --fade, samples at the end faded to silence
  std::string songlengths;          // --songlengths FILE
  unsigned jobs = 0;                // -j; 0: one per core
  bool mono = false;                // -m
  bool force = false;               // --force: replace read-only targets
  bool info = false;                // --info
  // What a user hears by default is what a C64 plays; the library's own
  // defaults (simple, plain) stay for programs that embed it.
  uint8_t machine = PlayerMachineCompatible;  // --machine, -c
  uint8_t chip = PlayerChipAuto;              // --chip
  std::string writes;               // --writes FILE: the output's sound-chip writes
};

enum class OptionsOutcome { Run, Done, Failed };

// Done after --help or --version (printed); Failed with a one-line message.
OptionsOutcome ParseRenderOptions(int argc, char **argv, RenderOptions &options, std::string &error);

#endif
