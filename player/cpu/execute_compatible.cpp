// One instruction on the compatible machine: the documented opcodes as
// CpuStep runs them, and what the NMOS 6502 does with the 105 others and
// with the decimal flag. Only PlayerSetMachine's file refers to it, so a
// program that never selects the compatible machine does not carry it.
//
// The unstable opcodes take their commonly documented forms:
// - ANE ($8B) and LXA ($AB) with the magic constant $EE: A = (A OR $EE) AND ...;
// - SHA, SHX, SHY and TAS store their register(s) AND (high byte of the
//   base address + 1), at the ordinary indexed address (the page-crossing
//   corruption of the address is not modelled);
// - LAS ($BB): A = X = S = memory AND S.
// The JAM opcodes stop the chip; here they end the routine as a return does.
#include "alu.h"
#include "bus.h"
#include "cpu.h"
#include "decoding.h"
// This file's copy of the inline operand access under a name of its own:
// the shipped archive joins all objects into one, where two local copies of
// one name would share a section and a program without the compatible
// machine would carry both.
#define AccessOperand CompatibleAccessOperand
#include "operand_access.h"

namespace {

// ADC on the NMOS 6502. With D set each nibble is corrected on its way:
// Z comes from the binary sum, N and V from the high nibble before its
// correction, C from after it.
void Add(MachineState &m, uint8_t v) {
    if (!(m.p & FlagD)) {
    AluAddBinary(m, v);
    return;
  }
  const uint8_t a = m.a, carry = m.p & FlagC;
  uint32_t low = (a & 0x0Fu) + (v & 0x0Fu) + carry;
  if (low > 9) low += 6;
  uint32_t high = (a >> 4) + (v >> 4) + (low > 0x0F ? 1u : 0u);
  BusSetFlag(m, FlagZ, ((a + v + carry) & 0xFF) == 0);
  BusSetFlag(m, FlagN, high & 0x08);
  BusSetFlag(m, FlagV, ~(a ^ v) & (a ^ (high << 4)) & 0x80);
  if (high > 9) high += 6;
  BusSetFlag(m, FlagC, high > 0x0F);
  m.a = (uint8_t)(high << 4 | (low & 0x0F));
}

// SBC on the NMOS 6502: every flag as in binary; with D set, A takes the
// nibble-wise difference, 6 taken off each nibble that borrowed.
void Subtract(MachineState &m, uint8_t v) {
    const uint8_t a = m.a;
  const int borrow = (m.p & FlagC) ? 0 : 1;
  AluAddBinary(m, (uint8_t)(v ^ 0xFF));
  if (!(m.p & FlagD)) return;
  int low = (a & 0x0F) - (v & 0x0F) - borrow;
  const int low_borrowed = low < 0;
  if (low_borrowed) low -= 6;
  int high = (a >> 4) - (v >> 4) - low_borrowed;
  if (high < 0) high -= 6;
  m.a = (uint8_t)((uint32_t)high << 4 | (uint32_t)(low & 0x0F));  // a borrowed high nibble keeps its low 4 bits
}

// ARR: (A AND #i) rotated right through C. Binary: C = bit 6, V = bit 6
// XOR bit 5 of the result. Decimal: N is the carry in, V tells whether
// bit 6 changed in the rotation, and each nibble is corrected as ADC would.
void AndRotateRight(MachineState &m, uint8_t v) {
    const uint8_t t = m.a & v, carry = m.p & FlagC;
  m.a = (uint8_t)(t >> 1 | carry << 7);
  if (!(m.p & FlagD)) {
    AluSetNZ(m, m.a);
    BusSetFlag(m, FlagC, m.a & 0x40);
    BusSetFlag(m, FlagV, (m.a ^ (m.a << 1)) & 0x40);
    return;
  }
  BusSetFlag(m, FlagN, carry);
  BusSetFlag(m, FlagZ, m.a == 0);
  BusSetFlag(m, FlagV, (t ^ m.a) & 0x40);
  if ((t & 0x0F) + (t & 0x01) > 5) m.a = (uint8_t)((m.a & 0xF0) | ((m.a + 6) & 0x0F));
  const bool high_carry = (t & 0xF0) + (t & 0x10) > 0x50;
  if (high_carry) m.a = (uint8_t)(m.a + 0x60);
  BusSetFlag(m, FlagC, high_carry);
}

// The first half of SLO RLA SRE RRA DCP ISC: the value written back.
uint8_t Modify(MachineState &m, uint8_t id, uint8_t v) {
  const uint8_t carry = m.p & FlagC;
  switch (id) {
    case SLO: BusSetFlag(m, FlagC, v & 0x80); return (uint8_t)(v << 1);
    case RLA: BusSetFlag(m, FlagC, v & 0x80); return (uint8_t)(v << 1 | carry);
    case SRE: BusSetFlag(m, FlagC, v & 0x01); return (uint8_t)(v >> 1);
    case RRA: BusSetFlag(m, FlagC, v & 0x01); return (uint8_t)(v >> 1 | carry << 7);
    case DCP: return (uint8_t)(v - 1);
    default: return (uint8_t)(v + 1);  // ISC
  }
}

// The second half: the written value meets A.
void Combine(MachineState &m, uint8_t id, uint8_t r) {
    switch (id) {
    case SLO: m.a |= r; AluSetNZ(m, m.a); break;
    case RLA: m.a &= r; AluSetNZ(m, m.a); break;
    case SRE: m.a ^= r; AluSetNZ(m, m.a); break;
    case RRA: Add(m, r); break;
    case DCP: AluCompare(m, m.a, r); break;
    default: Subtract(m, r); break;  // ISC
  }
}

// SHA SHX SHY TAS store their value AND this; PC is at the operand.
uint8_t HighBytePlusOne(MachineState &m, uint8_t mode) {
  if (mode == IndirectY) {
    const uint8_t pointer = m.memory[m.pc];
    return (uint8_t)(m.memory[(uint8_t)(pointer + 1)] + 1);
  }
  return (uint8_t)(m.memory[(uint16_t)(m.pc + 1)] + 1);
}

void StoreTo(MachineState &m, uint8_t mode, uint8_t value) { AccessOperand(m, mode, value, Store); }
uint8_t LoadFrom(MachineState &m, uint8_t mode) { return AccessOperand(m, mode, 0, Load); }

void Run(MachineState &m, uint8_t id, uint8_t mode) {
    switch (id) {
    case SLO: case RLA: case SRE: case RRA: case DCP: case ISC: {
      const uint8_t r = Modify(m, id, LoadFrom(m, mode));
      AccessOperand(m, mode, r, WriteBack);
      Combine(m, id, r);
      break;
    }
    case ADC: Add(m, LoadFrom(m, mode)); break;
    case SBC: Subtract(m, LoadFrom(m, mode)); break;
    case SAX: StoreTo(m, mode, m.a & m.x); break;
    case LAX: m.a = m.x = LoadFrom(m, mode); AluSetNZ(m, m.a); break;
    case ANC: m.a &= LoadFrom(m, mode); AluSetNZ(m, m.a); BusSetFlag(m, FlagC, m.a & 0x80); break;
    case ALR: {
      const uint8_t t = m.a & LoadFrom(m, mode);
      BusSetFlag(m, FlagC, t & 0x01);
      m.a = (uint8_t)(t >> 1);
      AluSetNZ(m, m.a);
      break;
    }
    case ARR: AndRotateRight(m, LoadFrom(m, mode)); break;
    case SBX: {
      const uint8_t t = m.a & m.x, v = LoadFrom(m, mode);
      BusSetFlag(m, FlagC, t >= v);
      m.x = (uint8_t)(t - v);
      AluSetNZ(m, m.x);
      break;
    }
    case ANE: m.a = (uint8_t)((m.a | 0xEE) & m.x & LoadFrom(m, mode)); AluSetNZ(m, m.a); break;
    case LXA: m.a = m.x = (uint8_t)((m.a | 0xEE) & LoadFrom(m, mode)); AluSetNZ(m, m.a); break;
    case SHA: StoreTo(m, mode, m.a & m.x & HighBytePlusOne(m, mode)); break;
    case SHX: StoreTo(m, mode, m.x & HighBytePlusOne(m, mode)); break;
    case SHY: StoreTo(m, mode, m.y & HighBytePlusOne(m, mode)); break;
    case TAS: m.s = m.a & m.x; StoreTo(m, mode, m.s & HighBytePlusOne(m, mode)); break;
    case LAS: m.a = m.x = m.s = LoadFrom(m, mode) & m.s; AluSetNZ(m, m.a); break;
    case JAM: m.pc = 0x0001; break;  // where a routine's final return lands
    default:  // NOP: its operand is read and changes nothing
      if (mode != Implied) LoadFrom(m, mode);
      break;
  }
}

}  // namespace

extern "C" void CpuStepCompatible(MachineState *machine) {
  MachineState &m = *machine;
    const uint8_t opcode = m.memory[m.pc];
  const uint8_t id = InstructionTable[opcode];
  const bool decimal = (id == ADC || id == SBC) && (m.p & FlagD);
  if (id != Undefined && !decimal) {
    CpuStep(machine);
    return;
  }
  m.pc = (uint16_t)(m.pc + 1);
  if (decimal) {
    Run(m, id, CpuDecodeMode(opcode));
  } else {
    Run(m, UndocumentedInstructionTable[opcode], CpuUnpackMode(UndocumentedModeTable, opcode));
  }
}
