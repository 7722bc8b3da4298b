// The processor's state and its primitives. The bodies of all but the
// sound-chip store are in bus.h, shared with the instruction loop.
#include "bus.h"
#include "cpu.h"

extern "C" {

MachineState machine_state;
CpuHooks cpu_hooks;

uint8_t CpuReadByte(uint16_t address, uint8_t advance_pc) { return BusReadByte(address, advance_pc); }
void CpuWriteByte(uint16_t address, uint8_t value) { BusWriteByte(address, value); }
void CpuSetFlag(uint8_t mask, uint32_t condition) { BusSetFlag(mask, condition); }
void CpuPush(uint8_t value) { BusPush(value); }
uint8_t CpuPull(void) { return BusPull(); }

void CpuWriteSid(uint8_t register_number, uint8_t value) {
  if (cpu_hooks.sid_write) cpu_hooks.sid_write(register_number, value);
  SidWriteRegister(register_number, value);
}

}  // extern "C"
