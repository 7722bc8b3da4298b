// The memory bus and the stack, as inline procedures for the instruction
// loop, which would otherwise pay a call for every byte it touches. The
// C-linkage entry points of cpu.h (machine_state.cpp) are these same
// procedures; there is one definition of what the bus does, here.
#ifndef QUAVETTE_CPU_BUS_H
#define QUAVETTE_CPU_BUS_H

#include "cpu.h"

static inline uint8_t BusReadByte(MachineState &m, uint16_t address, uint8_t advance_pc) {
  const uint8_t value = m.memory[address];
  if (advance_pc) m.pc = (uint16_t)(m.pc + 1);
  return value;
}

// The sound chip's page takes every store and keeps none in memory: its
// 32 register numbers repeat across $D400-$D7FF. The store goes through
// CpuWriteSid (machine_state.cpp), out of line: it is rare, and each
// instruction that stores stays small.
static inline void BusWriteByte(MachineState &m, uint16_t address, uint8_t value) {
  if ((address & 0xFC00) == 0xD400) {
    CpuWriteSid(&m, (uint8_t)(address & 0x1F), value);
  } else {
    m.memory[address] = value;
  }
}

// Without a branch: the flags depend on the data, which no branch predictor guesses.
static inline void BusSetFlag(MachineState &m, uint8_t mask, uint32_t condition) {
  const uint8_t set = (uint8_t)(0 - (uint8_t)(condition != 0));
  m.p = (uint8_t)((m.p & ~mask) | (set & mask));
}

// The stack pointer stops at both ends of page one instead of wrapping.
static inline void BusPush(MachineState &m, uint8_t value) {
  BusWriteByte(m, (uint16_t)(0x0100 + m.s), value);
  if (m.s != 0) m.s--;
}

static inline uint8_t BusPull(MachineState &m) {
  if (m.s != 0xFF) m.s++;
  return BusReadByte(m, (uint16_t)(0x0100 + m.s), 0);
}

#endif
