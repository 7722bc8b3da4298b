// Operand access: the one place where an addressing mode becomes an
// effective address, inline for the instruction loop. Loads and stores fetch the operand bytes at PC and
// move past them; a write-back reads them again just behind PC, where the
// load of the same instruction left them, so it reaches the same address.
#ifndef QUAVETTE_CPU_OPERAND_ACCESS_H
#define QUAVETTE_CPU_OPERAND_ACCESS_H

#include "bus.h"
#include "decoding.h"

static inline uint8_t AccessOperand(MachineState &m, uint8_t mode, uint8_t value, uint8_t kind) {
  
  if (mode == Accumulator) {
    if (kind == Load) return m.a;
    m.a = value;
    return 0;
  }
  if (mode == Immediate) return BusReadByte(m, m.pc, 1);

  uint16_t operand;  // hhll for modes 0-2, ll otherwise
  if (kind == WriteBack) {
    if (mode <= AbsoluteY) {
      operand = (uint16_t)(BusReadByte(m, (uint16_t)(m.pc - 2), 0) |
                           BusReadByte(m, (uint16_t)(m.pc - 1), 0) << 8);
    } else {
      operand = BusReadByte(m, (uint16_t)(m.pc - 1), 0);
    }
  } else {
    operand = BusReadByte(m, m.pc, 1);
    if (mode <= AbsoluteY) operand = (uint16_t)(operand | BusReadByte(m, m.pc, 1) << 8);
  }

  uint16_t address;
  switch (mode) {
    case Absolute:  address = operand; break;
    case AbsoluteX: address = (uint16_t)(operand + m.x); break;
    case AbsoluteY: address = (uint16_t)(operand + m.y); break;
    case ZeroPage:  address = operand; break;
    case ZeroPageX: address = (uint8_t)(operand + m.x); break;
    case ZeroPageY: address = (uint8_t)(operand + m.y); break;
    case IndirectX: {
      uint8_t q = (uint8_t)(operand + m.x);
      address = (uint16_t)(BusReadByte(m, q, 0) | BusReadByte(m, (uint8_t)(q + 1), 0) << 8);
      break;
    }
    default: {  // IndirectY
      uint16_t pointer = (uint16_t)(BusReadByte(m, operand, 0) |
                                    BusReadByte(m, (uint8_t)(operand + 1), 0) << 8);
      address = (uint16_t)(pointer + m.y);
      break;
    }
  }

  if (kind == Load) return BusReadByte(m, address, 0);
  BusWriteByte(m, address, value);
  return 0;
}

#endif
