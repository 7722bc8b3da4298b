// The opcode map, laid out as the 16 x 16 grid of a 6502 data sheet:
// row = high nibble of the opcode, column = low nibble.
//
// Two departures from the published map are deliberate and relied on: the
// operand-less opcodes of column $xA (TXA, TXS, TAX, TSX, DEX, NOP) carry
// the Accumulator mode like ASL A beside them, and a few undocumented
// opcodes carry the mode their neighbours have. Neither changes what an
// instruction does: only stores, operand loads and JMP consult the mode.
#include "decoding.h"

namespace {

constexpr uint8_t xxx = Undefined;

// Addressing modes, short enough to keep the grid one row per line.
constexpr uint8_t abs_ = Absolute, abx = AbsoluteX, aby = AbsoluteY;
constexpr uint8_t zp_ = ZeroPage, zpx = ZeroPageX, zpy = ZeroPageY;
constexpr uint8_t izx = IndirectX, izy = IndirectY, imm = Immediate;
constexpr uint8_t acc = Accumulator, rel = Relative, imp = Implied;
constexpr uint8_t ind = Indirect, ___ = NoMode;

}  // namespace

extern "C" {

const uint8_t InstructionTable[256] = {
//        x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC   xD   xE   xF
/* 0x */  BRK, ORA, xxx, xxx, xxx, ORA, ASL, xxx, PHP, ORA, ASL, xxx, xxx, ORA, ASL, xxx,
/* 1x */  BPL, ORA, xxx, xxx, xxx, ORA, ASL, xxx, CLC, ORA, xxx, xxx, xxx, ORA, ASL, xxx,
/* 2x */  JSR, AND, xxx, xxx, BIT, AND, ROL, xxx, PLP, AND, ROL, xxx, BIT, AND, ROL, xxx,
/* 3x */  BMI, AND, xxx, xxx, xxx, AND, ROL, xxx, SEC, AND, xxx, xxx, xxx, AND, ROL, xxx,
/* 4x */  RTI, EOR, xxx, xxx, xxx, EOR, LSR, xxx, PHA, EOR, LSR, xxx, JMP, EOR, LSR, xxx,
/* 5x */  BVC, EOR, xxx, xxx, xxx, EOR, LSR, xxx, CLI, EOR, xxx, xxx, xxx, EOR, LSR, xxx,
/* 6x */  RTS, ADC, xxx, xxx, xxx, ADC, ROR, xxx, PLA, ADC, ROR, xxx, JMP, ADC, ROR, xxx,
/* 7x */  BVS, ADC, xxx, xxx, xxx, ADC, ROR, xxx, SEI, ADC, xxx, xxx, xxx, ADC, ROR, xxx,
/* 8x */  xxx, STA, xxx, xxx, STY, STA, STX, xxx, DEY, xxx, TXA, xxx, STY, STA, STX, xxx,
/* 9x */  BCC, STA, xxx, xxx, STY, STA, STX, xxx, TYA, STA, TXS, xxx, xxx, STA, xxx, xxx,
/* Ax */  LDY, LDA, LDX, xxx, LDY, LDA, LDX, xxx, TAY, LDA, TAX, xxx, LDY, LDA, LDX, xxx,
/* Bx */  BCS, LDA, xxx, xxx, LDY, LDA, LDX, xxx, CLV, LDA, TSX, xxx, LDY, LDA, LDX, xxx,
/* Cx */  CPY, CMP, xxx, xxx, CPY, CMP, DEC, xxx, INY, CMP, DEX, xxx, CPY, CMP, DEC, xxx,
/* Dx */  BNE, CMP, xxx, xxx, xxx, CMP, DEC, xxx, CLD, CMP, xxx, xxx, xxx, CMP, DEC, xxx,
/* Ex */  CPX, SBC, xxx, xxx, CPX, SBC, INC, xxx, INX, SBC, NOP, xxx, CPX, SBC, INC, xxx,
/* Fx */  BEQ, SBC, xxx, xxx, xxx, SBC, INC, xxx, SED, SBC, xxx, xxx, xxx, SBC, INC, xxx,
};

// Two opcodes per byte: the even one in the low nibble.
#define PAIR(even, odd) (uint8_t)((even) | ((odd) << 4))
#define MODE_ROW(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, mA, mB, mC, mD, mE, mF) \
  PAIR(m0, m1), PAIR(m2, m3), PAIR(m4, m5), PAIR(m6, m7),                      \
  PAIR(m8, m9), PAIR(mA, mB), PAIR(mC, mD), PAIR(mE, mF)

const uint8_t ModeTable[128] = {
//                 x0    x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC    xD    xE    xF
/* 0x */  MODE_ROW(imp,  izx, ___, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, abs_, abs_, abs_, ___),
/* 1x */  MODE_ROW(rel,  izy, ___, ___, ___, zpx, zpx, ___, imp, aby, ___, ___, ___,  abx,  abx,  ___),
/* 2x */  MODE_ROW(abs_, izx, ___, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, abs_, abs_, abs_, ___),
/* 3x */  MODE_ROW(rel,  izy, ___, ___, ___, zpx, zpx, ___, imp, aby, ___, ___, ___,  abx,  abx,  ___),
/* 4x */  MODE_ROW(imp,  izx, ___, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, abs_, abs_, abs_, ___),
/* 5x */  MODE_ROW(rel,  izy, ___, ___, ___, zpx, zpx, ___, imp, aby, ___, ___, ___,  abx,  abx,  ___),
/* 6x */  MODE_ROW(imp,  izx, ___, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, ind,  abs_, abs_, ___),
/* 7x */  MODE_ROW(rel,  izy, ___, ___, ___, zpx, zpx, ___, imp, aby, ___, ___, ___,  abx,  abx,  ___),
/* 8x */  MODE_ROW(imm,  izx, ___, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, abs_, abs_, abs_, ___),
/* 9x */  MODE_ROW(rel,  izy, ___, ___, zpx, zpx, zpy, ___, imp, aby, acc, ___, ___,  abx,  abx,  ___),
/* Ax */  MODE_ROW(imm,  izx, imm, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, abs_, abs_, abs_, ___),
/* Bx */  MODE_ROW(rel,  izy, ___, ___, zpx, zpx, zpy, ___, imp, aby, acc, ___, abx,  abx,  aby,  ___),
/* Cx */  MODE_ROW(imm,  izx, ___, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, abs_, abs_, abs_, ___),
/* Dx */  MODE_ROW(rel,  izy, ___, ___, zpx, zpx, zpx, ___, imp, aby, acc, ___, ___,  abx,  abx,  ___),
/* Ex */  MODE_ROW(imm,  izx, ___, ___, zp_, zp_, zp_, ___, imp, imm, acc, ___, abs_, abs_, abs_, ___),
/* Fx */  MODE_ROW(rel,  izy, ___, ___, zpx, zpx, zpx, ___, imp, aby, acc, ___, ___,  abx,  abx,  ___),
};

#undef MODE_ROW
#undef PAIR

}  // extern "C"
