// The sound chip one sample at a time, the way the library rendered it
// before its render was split into stages: the reference the staged render
// is compared with, sample for sample and field for field. It renders into
// any SidState, so a test can run it beside the library's own on a copy.
#ifndef QUAVETTE_TESTS_SID_ORACLE_H
#define QUAVETTE_TESTS_SID_ORACLE_H

#include <cstdint>

#include "sid/sid.h"

namespace oracle {

// SidRender's contract on `s`: latch its register file, then `count` samples.
void SidRender(SidState &s, int16_t *buffer, uint32_t count);

}  // namespace oracle

#endif
