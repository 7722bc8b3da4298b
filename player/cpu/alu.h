// The arithmetic both machines share, inline for their instruction loops:
// the flag rules of loads, binary addition and compares. Decimal mode is
// the compatible machine's alone (execute_compatible.cpp).
#ifndef QUAVETTE_CPU_ALU_H
#define QUAVETTE_CPU_ALU_H

#include "bus.h"

static inline void AluSetNZ(uint8_t result) {
  BusSetFlag(FlagN, result & 0x80);
  BusSetFlag(FlagZ, result == 0);
}

// A = A + addend + C; SBC is this with the operand inverted.
static inline void AluAddBinary(uint8_t addend) {
  MachineState &m = machine_state;
  m.work = (uint16_t)(m.a + addend + (m.p & FlagC));
  BusSetFlag(FlagC, m.work & 0x100);
  // Overflow: both inputs have one sign and the result the other.
  BusSetFlag(FlagV, ~(m.a ^ addend) & (m.a ^ m.work) & 0x80);
  m.a = (uint8_t)m.work;
  AluSetNZ(m.a);
}

// CMP, CPX, CPY: the flags of register - value, nothing stored.
static inline void AluCompare(uint8_t reg, uint8_t value) {
  MachineState &m = machine_state;
  m.work = (uint16_t)(reg - value);
  BusSetFlag(FlagZ, reg == value);
  BusSetFlag(FlagN, m.work & 0x80);
  BusSetFlag(FlagC, reg >= value);
}

#endif
