/*
 * The decoded form of an opcode, and operand access by addressing mode.
 * The numbering of both enumerations is part of the design: CpuStep
 * dispatches on ranges of InstructionId.
 */
#ifndef QUAVETTE_CPU_DECODING_H
#define QUAVETTE_CPU_DECODING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum InstructionId {
  BCC, BCS, BNE, BEQ, BPL, BMI, BVC, BVS,  /* 0-7: branches, even on clear, odd on set */
  CLC, SEC, CLD, SED, CLI, SEI, CLV,       /* 8-14 */
  STA, STX, STY,                           /* 15-17 */
  PHA, PHP,                                /* 18-19 */
  BRK,                                     /* 20 */
  JMP, JSR,                                /* 21-22 */
  PLP,                                     /* 23 */
  RTI, RTS,                                /* 24-25 */
  TXS,                                     /* 26 */
  DEX, INX, TAX, TSX, DEY, INY, TAY, PLA, TXA, TYA,            /* 27-36 */
  AND, EOR, ORA, DEC, INC, BIT, LDA, LDX, LDY, ASL, LSR,       /* 37-47: load an operand */
  CMP, CPX, CPY, ROL, ROR, ADC, SBC,                           /* 48-54 */
  NOP,                                     /* 55 */
  Undefined,                               /* 56: every opcode outside the documented set */
  /* 57-77: the undocumented NMOS instructions, run by the compatible machine only */
  SLO, RLA, SRE, RRA, DCP, ISC,            /* 57-62: read-modify-write, then an ALU step */
  SAX, LAX, ANC, ALR, ARR, SBX,            /* 63-68 */
  ANE, LXA, SHA, SHX, SHY, TAS, LAS,       /* 69-75: unstable on the chip */
  JAM,                                     /* 76: the processor stops */
  Documented                               /* 77: the documented map decides */
} InstructionId;

typedef enum AddressingMode {
  Absolute, AbsoluteX, AbsoluteY, ZeroPage, ZeroPageX, ZeroPageY,
  IndirectX, IndirectY, Immediate, Accumulator, Relative, Implied,
  Indirect, NoMode
} AddressingMode;

typedef enum AccessKind { WriteBack = 0, Store = 1, Load = 2 } AccessKind;

/* InstructionTable[op] is an InstructionId; ModeTable packs two 4-bit
   modes per byte, the even opcode in the low nibble. */
extern const uint8_t InstructionTable[256];
extern const uint8_t ModeTable[128];
/* The same layout for the compatible machine's undocumented opcodes;
   Documented where the tables above hold. */
extern const uint8_t UndocumentedInstructionTable[256];
extern const uint8_t UndocumentedModeTable[128];

static inline uint8_t CpuUnpackMode(const uint8_t *table, uint8_t opcode) {
  return (uint8_t)((table[opcode >> 1] >> ((opcode & 1) * 4)) & 0x0F);
}

static inline uint8_t CpuDecodeMode(uint8_t opcode) { return CpuUnpackMode(ModeTable, opcode); }

#ifdef __cplusplus
}
#endif

#endif
