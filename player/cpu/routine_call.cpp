// Runs one routine of the tune from a clean register state until it
// returns. The routine's final RTS (or RTI) pulls the two zero bytes pushed
// here and lands on $0001; a BRK, or a jump into memory the tune never
// filled (zero bytes are BRK), lands on $0000. Either ends the call.
#include "bus.h"
#include "cpu.h"

namespace {

// One loop for both machines, instantiated for each, so that the simple
// machine's instruction stays a direct call.
template <typename Step>
inline void RunUntilReturn(Step step, uint32_t limit) {
  for (uint32_t executed = 0; machine_state.pc > 1 && executed < limit; executed++) step();
}

}  // namespace

extern "C" {

void CpuCallRoutineBounded(uint16_t address, uint8_t value, uint32_t limit) {
  MachineState &m = machine_state;
  m.a = value;
  m.x = 0;
  m.y = 0;
  m.p = 0;
  m.s = 0xFF;
  m.pc = address;
  BusPush(0x00);
  BusPush(0x00);

  // A routine that never returns is cut off rather than hanging the player.
  if (cpu_hooks.step) {
    RunUntilReturn(cpu_hooks.step, limit);
  } else {
    RunUntilReturn([] { CpuStep(); }, limit);
  }
  if (m.pc > 1) m.calls_cut_off++;
}

void CpuCallRoutine(uint16_t address, uint8_t value) {
  CpuCallRoutineBounded(address, value, CpuCallInstructionLimit);
}

}  // extern "C"
