// The memory bus and the stack, as inline procedures for the instruction
// loop, which would otherwise pay a call for every byte it touches. The
// C-linkage entry points of cpu.h (machine_state.cpp) are these same
// procedures; there is one definition of what the bus does, here.
#ifndef QUAVETTE_CPU_BUS_H
#define QUAVETTE_CPU_BUS_H

#include "cpu.h"
#include "sid/sid.h"

static inline uint8_t BusReadByte(uint16_t address, uint8_t advance_pc) {
  const uint8_t value = machine_state.memory[address];
  if (advance_pc) machine_state.pc = (uint16_t)(machine_state.pc + 1);
  return value;
}

// The sound chip's page takes every store and keeps none in memory: its
// 32 register numbers repeat across $D400-$D7FF. The store goes through
// CpuWriteSid (machine_state.cpp), out of line: it is rare, and each
// instruction that stores stays small.
static inline void BusWriteByte(uint16_t address, uint8_t value) {
  if ((address & 0xFC00) == 0xD400) {
    CpuWriteSid((uint8_t)(address & 0x1F), value);
  } else {
    machine_state.memory[address] = value;
  }
}

static inline void BusSetFlag(uint8_t mask, uint32_t condition) {
  if (condition) {
    machine_state.p = (uint8_t)(machine_state.p | mask);
  } else {
    machine_state.p = (uint8_t)(machine_state.p & ~mask);
  }
}

// The stack pointer stops at both ends of page one instead of wrapping.
static inline void BusPush(uint8_t value) {
  BusWriteByte((uint16_t)(0x0100 + machine_state.s), value);
  if (machine_state.s != 0) machine_state.s--;
}

static inline uint8_t BusPull(void) {
  if (machine_state.s != 0xFF) machine_state.s++;
  return BusReadByte((uint16_t)(0x0100 + machine_state.s), 0);
}

#endif
