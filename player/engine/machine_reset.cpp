// Returns processor, memory and sound chip to their starting state, with
// the kept tune data placed again, so every song start begins from the
// untouched image.
#include "engine.h"

extern "C" void ResetMachine(QuavetteEngine *engine) {
  QuavetteEngine &e = *engine;
  SidReset(&e.sid);
  CpuReset(&e.machine);
  CopyBytes(e.image.data, e.machine.memory + e.image.load_address, e.image.size);
}
