// The undocumented NMOS 6502 opcodes, as the compatible machine runs them:
// the same 16 x 16 grid as decode_tables.cpp (row = high nibble, column =
// low nibble), with `doc` wherever the documented map holds. Every other
// cell carries its real instruction and addressing mode, so each opcode
// consumes its real number of bytes.
//
// Patterns a reader can check against a data sheet: columns $x3/$x7/$xF
// and $x13/$x17/$x1B/$x1F are the read-modify-write pairs (SLO RLA SRE RRA
// DCP ISC) and SAX/LAX, taking the modes of the ORA column beside them,
// except that SAX and LAX index by Y where ORA indexes by X; column $xB
// holds the immediates; the NOPs of columns $x2, $x4, $xA, $xC read their
// neighbours' operands and change nothing.
#include "decoding.h"

namespace {

constexpr uint8_t doc = Documented;

constexpr uint8_t abs_ = Absolute, abx = AbsoluteX, aby = AbsoluteY;
constexpr uint8_t zp_ = ZeroPage, zpx = ZeroPageX, zpy = ZeroPageY;
constexpr uint8_t izx = IndirectX, izy = IndirectY, imm = Immediate;
constexpr uint8_t imp = Implied, ___ = NoMode;

}  // namespace

extern "C" {

const uint8_t UndocumentedInstructionTable[256] = {
//        x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC   xD   xE   xF
/* 0x */  doc, doc, JAM, SLO, NOP, doc, doc, SLO, doc, doc, doc, ANC, NOP, doc, doc, SLO,
/* 1x */  doc, doc, JAM, SLO, NOP, doc, doc, SLO, doc, doc, NOP, SLO, NOP, doc, doc, SLO,
/* 2x */  doc, doc, JAM, RLA, doc, doc, doc, RLA, doc, doc, doc, ANC, doc, doc, doc, RLA,
/* 3x */  doc, doc, JAM, RLA, NOP, doc, doc, RLA, doc, doc, NOP, RLA, NOP, doc, doc, RLA,
/* 4x */  doc, doc, JAM, SRE, NOP, doc, doc, SRE, doc, doc, doc, ALR, doc, doc, doc, SRE,
/* 5x */  doc, doc, JAM, SRE, NOP, doc, doc, SRE, doc, doc, NOP, SRE, NOP, doc, doc, SRE,
/* 6x */  doc, doc, JAM, RRA, NOP, doc, doc, RRA, doc, doc, doc, ARR, doc, doc, doc, RRA,
/* 7x */  doc, doc, JAM, RRA, NOP, doc, doc, RRA, doc, doc, NOP, RRA, NOP, doc, doc, RRA,
/* 8x */  NOP, doc, NOP, SAX, doc, doc, doc, SAX, doc, NOP, doc, ANE, doc, doc, doc, SAX,
/* 9x */  doc, doc, JAM, SHA, doc, doc, doc, SAX, doc, doc, doc, TAS, SHY, doc, SHX, SHA,
/* Ax */  doc, doc, doc, LAX, doc, doc, doc, LAX, doc, doc, doc, LXA, doc, doc, doc, LAX,
/* Bx */  doc, doc, JAM, LAX, doc, doc, doc, LAX, doc, doc, doc, LAS, doc, doc, doc, LAX,
/* Cx */  doc, doc, NOP, DCP, doc, doc, doc, DCP, doc, doc, doc, SBX, doc, doc, doc, DCP,
/* Dx */  doc, doc, JAM, DCP, NOP, doc, doc, DCP, doc, doc, NOP, DCP, NOP, doc, doc, DCP,
/* Ex */  doc, doc, NOP, ISC, doc, doc, doc, ISC, doc, doc, doc, SBC, doc, doc, doc, ISC,
/* Fx */  doc, doc, JAM, ISC, NOP, doc, doc, ISC, doc, doc, NOP, ISC, NOP, doc, doc, ISC,
};

// Two opcodes per byte: the even one in the low nibble.
#define PAIR(even, odd) (uint8_t)((even) | ((odd) << 4))
#define MODE_ROW(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, mA, mB, mC, mD, mE, mF) \
  PAIR(m0, m1), PAIR(m2, m3), PAIR(m4, m5), PAIR(m6, m7),                      \
  PAIR(m8, m9), PAIR(mA, mB), PAIR(mC, mD), PAIR(mE, mF)

const uint8_t UndocumentedModeTable[128] = {
//                 x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC    xD   xE   xF
/* 0x */  MODE_ROW(___, ___, imp, izx, zp_, ___, ___, zp_, ___, ___, ___, imm, abs_, ___, ___, abs_),
/* 1x */  MODE_ROW(___, ___, imp, izy, zpx, ___, ___, zpx, ___, ___, imp, aby, abx,  ___, ___, abx),
/* 2x */  MODE_ROW(___, ___, imp, izx, ___, ___, ___, zp_, ___, ___, ___, imm, ___,  ___, ___, abs_),
/* 3x */  MODE_ROW(___, ___, imp, izy, zpx, ___, ___, zpx, ___, ___, imp, aby, abx,  ___, ___, abx),
/* 4x */  MODE_ROW(___, ___, imp, izx, zp_, ___, ___, zp_, ___, ___, ___, imm, ___,  ___, ___, abs_),
/* 5x */  MODE_ROW(___, ___, imp, izy, zpx, ___, ___, zpx, ___, ___, imp, aby, abx,  ___, ___, abx),
/* 6x */  MODE_ROW(___, ___, imp, izx, zp_, ___, ___, zp_, ___, ___, ___, imm, ___,  ___, ___, abs_),
/* 7x */  MODE_ROW(___, ___, imp, izy, zpx, ___, ___, zpx, ___, ___, imp, aby, abx,  ___, ___, abx),
/* 8x */  MODE_ROW(imm, ___, imm, izx, ___, ___, ___, zp_, ___, imm, ___, imm, ___,  ___, ___, abs_),
/* 9x */  MODE_ROW(___, ___, imp, izy, ___, ___, ___, zpy, ___, ___, ___, aby, abx,  ___, aby, aby),
/* Ax */  MODE_ROW(___, ___, ___, izx, ___, ___, ___, zp_, ___, ___, ___, imm, ___,  ___, ___, abs_),
/* Bx */  MODE_ROW(___, ___, imp, izy, ___, ___, ___, zpy, ___, ___, ___, aby, ___,  ___, ___, aby),
/* Cx */  MODE_ROW(___, ___, imm, izx, ___, ___, ___, zp_, ___, ___, ___, imm, ___,  ___, ___, abs_),
/* Dx */  MODE_ROW(___, ___, imp, izy, zpx, ___, ___, zpx, ___, ___, imp, aby, abx,  ___, ___, abx),
/* Ex */  MODE_ROW(___, ___, imm, izx, ___, ___, ___, zp_, ___, ___, ___, imm, ___,  ___, ___, abs_),
/* Fx */  MODE_ROW(___, ___, imp, izy, zpx, ___, ___, zpx, ___, ___, imp, aby, abx,  ___, ___, abx),
};

#undef MODE_ROW
#undef PAIR

}  // extern "C"
