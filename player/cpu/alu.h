// The arithmetic both machines share, inline for their instruction loops:
// the flag rules of loads, binary addition and compares. Decimal mode is
// the compatible machine's alone (execute_compatible.cpp).
#ifndef QUAVETTE_CPU_ALU_H
#define QUAVETTE_CPU_ALU_H

#include "bus.h"

static inline void AluSetNZ(MachineState &m, uint8_t result) {
  BusSetFlag(m, FlagN, result & 0x80);
  BusSetFlag(m, FlagZ, result == 0);
}

// A = A + addend + C; SBC is this with the operand inverted.
static inline void AluAddBinary(MachineState &m, uint8_t addend) {
    m.work = (uint16_t)(m.a + addend + (m.p & FlagC));
  BusSetFlag(m, FlagC, m.work & 0x100);
  // Overflow: both inputs have one sign and the result the other.
  BusSetFlag(m, FlagV, ~(m.a ^ addend) & (m.a ^ m.work) & 0x80);
  m.a = (uint8_t)m.work;
  AluSetNZ(m, m.a);
}

// CMP, CPX, CPY: the flags of register - value, nothing stored.
static inline void AluCompare(MachineState &m, uint8_t reg, uint8_t value) {
    m.work = (uint16_t)(reg - value);
  BusSetFlag(m, FlagZ, reg == value);
  BusSetFlag(m, FlagN, m.work & 0x80);
  BusSetFlag(m, FlagC, reg >= value);
}

#endif
