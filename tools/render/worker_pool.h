// Renders a plan's outputs, up to N at a time. The library has one
// machine per process, so outputs render in parallel only in worker
// processes (one forked per output); each is rendered from a fresh load,
// exactly as it would be alone. Where there is no fork (Windows), or for
// one output, they render one after another in this process.
#ifndef QUAVETTE_TOOLS_RENDER_WORKER_POOL_H
#define QUAVETTE_TOOLS_RENDER_WORKER_POOL_H

#include "render_options.h"
#include "render_plan.h"
#include "report.h"

// The number of outputs written; an interrupt ends the process.
size_t RenderAll(const RenderPlan &plan, const RenderOptions &options, TerminalReport &report);

// The default of -j: the machine's cores.
unsigned DefaultJobs();

#endif
