// Renders a plan's outputs, up to N at a time, each on a thread of its own
// with an engine of its own: every output is rendered from a fresh load,
// exactly as it would be alone, on every system.
#ifndef QUAVETTE_TOOLS_RENDER_WORKER_POOL_H
#define QUAVETTE_TOOLS_RENDER_WORKER_POOL_H

#include "render_options.h"
#include "render_plan.h"
#include "report.h"

// The number of outputs written; an interrupt ends the process once every
// output in progress has removed its partial file.
size_t RenderAll(const RenderPlan &plan, const RenderOptions &options, TerminalReport &report);

// The default of -j: the machine's cores.
unsigned DefaultJobs();

#endif
