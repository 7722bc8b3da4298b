// What a run writes: one output per tune and song asked for, each with
// its span of the song and its target file, every target checked before
// anything is rendered.
#ifndef QUAVETTE_TOOLS_RENDER_PLAN_H
#define QUAVETTE_TOOLS_RENDER_PLAN_H

#include <cstdint>
#include <string>
#include <vector>

#include "render_options.h"
#include "song_lengths.h"
#include "tune_file.h"

struct OutputJob {
  std::string tune_path;   // empty: the built-in tune
  std::string tune_name;   // for messages
  int song;                // 0-based; -1: the default song, as loading starts it
  unsigned song_number;    // 1-based, for the summary
  unsigned song_count;
  uint64_t begin, end;     // the song's samples [begin, end) are written
  uint64_t fade;           // the last `fade` samples before `end` fade out
  std::string path;        // the target; "-" for standard output
};

struct RenderPlan {
  std::vector<OutputJob> jobs;
  std::vector<std::string> refusals;  // one line each, for outputs not rendered
};

// The tune to render: the file, or the built-in tune for an empty path.
bool LoadJobTune(const std::string &path, TuneUse use, Tune &tune, std::string &error);

// False with a message when the run as a whole cannot go ahead (-o with
// several outputs, -o with -d, a folder that cannot be made); an output
// refused on its own (its tune, its span or its target) is listed in
// `refusals`.
bool BuildRenderPlan(const RenderOptions &options, const SongLengths &db, RenderPlan &plan,
                     std::string &error);

#endif
