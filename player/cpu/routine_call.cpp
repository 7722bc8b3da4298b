// Runs one routine of the tune from a clean register state until it
// returns. The routine's final RTS (or RTI) pulls the two zero bytes pushed
// here and lands on $0001; a BRK, or a jump into memory the tune never
// filled (zero bytes are BRK), lands on $0000. Either ends the call.
#include "bus.h"
#include "cpu.h"

extern "C" {

void CpuCallRoutineBounded(MachineState *machine, uint16_t address, uint8_t value, uint32_t limit) {
  MachineState &m = *machine;
  m.a = value;
  m.x = 0;
  m.y = 0;
  m.p = 0;
  m.s = 0xFF;
  m.pc = address;
  BusPush(m, 0x00);
  BusPush(m, 0x00);

  // A routine that never returns is cut off rather than hanging the player.
  if (m.step) {
    for (uint32_t executed = 0; m.pc > 1 && executed < limit; executed++) m.step(&m);
  } else {
#if defined(QUAVETTE_COMPACT_CPU)
    // A call per instruction, where size counts more (the Windows library).
    for (uint32_t executed = 0; m.pc > 1 && executed < limit; executed++) CpuStep(&m);
#else
    CpuRunDocumented(&m, limit);
#endif
  }
  if (m.pc > 1) m.calls_cut_off++;
}

void CpuCallRoutine(MachineState *m, uint16_t address, uint8_t value) {
  CpuCallRoutineBounded(m, address, value, CpuCallInstructionLimit);
}

}  // extern "C"
