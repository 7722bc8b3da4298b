// Renders one output: a tune's song over its span, faded as asked, into
// its WAV file.
#ifndef QUAVETTE_TOOLS_RENDER_OUTPUT_H
#define QUAVETTE_TOOLS_RENDER_OUTPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "quavette.h"
#include "render_options.h"
#include "render_plan.h"
#include "report.h"

// True when the file is written; otherwise the reason is reported and no
// file is left. An interrupt ends it early (InterruptRequested tells).
bool RenderOutput(const OutputJob &job, const RenderOptions &options, size_t index, Report &report);

// The fade over the last `fade` samples before `end`: a sample at song
// position p in [end - fade, end) is scaled by (end - p) / fade, so the
// gain falls in equal steps to 1/fade at the last sample.
void ApplyFade(int16_t *samples, uint32_t count, uint64_t position, uint64_t end, uint64_t fade);

// A worded warning line for each thing the engine's song did that a
// listener should know about (the engine's counts since the song started).
std::vector<std::string> SongWarnings(const QuavetteEngine *engine, const std::string &tune_name);

#endif
