// The processor's state, the memory bus and the stack.
//
// Every store into $D400-$D7FF goes to the sound chip and never to memory;
// reads of that page return plain memory, since the chip cannot be read.
// The stack pointer saturates at both ends of page one.
#include "cpu.h"
#include "sid/sid.h"

extern "C" {

MachineState machine_state;

uint8_t CpuReadByte(uint16_t address, uint8_t advance_pc) {
  uint8_t value = machine_state.memory[address];
  if (advance_pc) machine_state.pc = (uint16_t)(machine_state.pc + 1);
  return value;
}

void CpuWriteByte(uint16_t address, uint8_t value) {
  if ((address & 0xFC00) == 0xD400) {
    SidWriteRegister((uint8_t)(address & 0x1F), value);
  } else {
    machine_state.memory[address] = value;
  }
}

void CpuSetFlag(uint8_t mask, uint32_t condition) {
  if (condition) {
    machine_state.p = (uint8_t)(machine_state.p | mask);
  } else {
    machine_state.p = (uint8_t)(machine_state.p & ~mask);
  }
}

void CpuPush(uint8_t value) {
  CpuWriteByte((uint16_t)(0x0100 + machine_state.s), value);
  if (machine_state.s != 0) machine_state.s--;
}

uint8_t CpuPull(void) {
  if (machine_state.s != 0xFF) machine_state.s++;
  return CpuReadByte((uint16_t)(0x0100 + machine_state.s), 0);
}

}  // extern "C"
