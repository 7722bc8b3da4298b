// Returns processor, memory and sound chip to their starting state, with
// the kept tune data placed again, so every song start begins from the
// untouched image; and the machine chosen last comes into effect, for
// every routine from here (play-address discovery runs init too: its
// writes count as init's).
#include "engine.h"

extern "C" void ResetMachine(QuavetteEngine *engine) {
  QuavetteEngine &e = *engine;
  e.kind = e.next_kind;
  e.machine.step = e.kind ? e.kind->step : 0;
  e.call = -1;
  SidReset(&e.sid);
  e.sid.muted = e.muted;
  CpuReset(&e.machine);
  CopyBytes(e.image.data, e.machine.memory + e.image.load_address, e.image.size);
}

extern "C" void RestoreStartMachine(QuavetteEngine *engine) {
  CopyBytes(&engine->start_machine, &engine->machine, (uint32_t)__builtin_offsetof(MachineState, step));
}
