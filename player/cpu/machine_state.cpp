// The processor's primitives. The bodies of all but the sound-chip store
// are in bus.h, shared with the instruction loop.
#include "bus.h"
#include "cpu.h"

extern "C" {

void CpuReset(MachineState *m) {
  uint8_t *bytes = (uint8_t *)m;
  for (uint32_t i = 0; i < (uint32_t)__builtin_offsetof(MachineState, step); i++) bytes[i] = 0;
  m->s = 0xFF;
}

uint8_t CpuReadByte(MachineState *m, uint16_t address, uint8_t advance_pc) {
  return BusReadByte(*m, address, advance_pc);
}
void CpuWriteByte(MachineState *m, uint16_t address, uint8_t value) { BusWriteByte(*m, address, value); }
void CpuSetFlag(MachineState *m, uint8_t mask, uint32_t condition) { BusSetFlag(*m, mask, condition); }
void CpuPush(MachineState *m, uint8_t value) { BusPush(*m, value); }
uint8_t CpuPull(MachineState *m) { return BusPull(*m); }

void CpuWriteSid(MachineState *m, uint8_t register_number, uint8_t value) {
  if (m->chip_write) m->chip_write(m->chip, register_number, value);
}

}  // extern "C"
