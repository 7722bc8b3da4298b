// The compatible machine's 6502: the undocumented opcodes by instruction
// group (result, flags, bytes consumed), the length of every one of them
// from a list kept apart from the decoding grid, decimal-mode ADC and SBC
// against their published rules and against the hardware-derived vectors,
// and JAM ending a routine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/decoding.h"
#include "psid_fixture.h"

namespace {

using fixture::Poke;
// Runs 6502 instructions with CpuStepCompatible on the one global machine and compares registers,
// flags, PC and memory with expected values. Most tests are tables for RunCases, which sets up the
// machine, makes one step and checks the result. Others look at the sound chip's registers in
// sid_state, compare instruction lengths with the decoding tables, run a short routine through
// CpuCallRoutine, or replay vectors read from JSON files. The state is global and outlives a test,
// so each run starts with fixture::BareMachine; m is another name for that state, not a copy.
MachineState &m = machine_state;

// One memory cell: a value to put there before the step, or one to expect there after it.
struct Poked {
  uint16_t address;
  uint8_t value;
};

// The tables fill this by position, in the order A, X, Y, P, S. Swapping fields would still
// compile but change the meaning of every row.
struct Registers {
  uint8_t a, x, y, p, s;
};

// Also filled by position. memory_after names the cells to check; a change to any other cell goes
// unnoticed, so a row lists each cell it cares about.
struct Case {
  const char *what;
  std::vector<uint8_t> code;  // at $1000
  Registers before;
  std::vector<Poked> memory;
  Registers after;
  std::vector<Poked> memory_after;
  uint16_t length;            // how far PC moves
};

// Memory is set before the code, so the code wins if a row lists a cell inside it. The registers
// come last, and exactly one instruction runs.
void RunCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    for (const Poked &p : c.memory) m.memory[p.address] = p.value;
    for (size_t i = 0; i < c.code.size(); i++) m.memory[0x1000 + i] = c.code[i];
    m.a = c.before.a;
    m.x = c.before.x;
    m.y = c.before.y;
    m.p = c.before.p;
    m.s = c.before.s;
    m.pc = 0x1000;
    CpuStepCompatible(&machine_state);
    EXPECT_EQ(m.a, c.after.a);
    EXPECT_EQ(m.x, c.after.x);
    EXPECT_EQ(m.y, c.after.y);
    // P is compared as a whole, so a flag that a row does not name is expected to be clear.
    EXPECT_EQ(m.p, c.after.p);
    EXPECT_EQ(m.s, c.after.s);
    EXPECT_EQ(m.pc, 0x1000 + c.length);
    for (const Poked &p : c.memory_after) EXPECT_EQ(m.memory[p.address], p.value) << p.address;
    EXPECT_EQ(m.undocumented_run, 0u) << "nothing runs as a no-op here";
  }
}

// Short names that let a row write P as a combination such as Z | C.
constexpr uint8_t C = FlagC, Z = FlagZ, D = FlagD, V = FlagV, N = FlagN;

// These opcodes change memory first and then use the new value with A. SLO on $81 stores $02 and
// moves bit 7 into C, then A = $02 OR $02 = $02. ISC on $FF stores $00, then 0 - 0 - 1 with the
// borrow gives $FF, with N set and C clear.
TEST(CompatibleCpu, ReadModifyWriteOpcodesWriteBackThenCombineWithA) {
  // RRA uses the carry twice. With C set, $02 rotates to $81 and the 0 shifted out becomes ADC's
  // carry, so $01 + $81 = $82. With $01 and C clear, memory becomes $00 and the 1 shifted out
  // makes $10 + $00 + 1 = $11.
  RunCases({
      {"SLO $10: ASL into C, then ORA", {0x07, 0x10}, {0x02, 0, 0, 0, 0xFF}, {{0x10, 0x81}},
       {0x02, 0, 0, C, 0xFF}, {{0x10, 0x02}}, 2},
      {"SLO ($20,X)", {0x03, 0x20}, {0x01, 0x04, 0, 0, 0xFF}, {{0x24, 0x00}, {0x25, 0x20}, {0x2000, 0x40}},
       {0x81, 0x04, 0, N, 0xFF}, {{0x2000, 0x80}}, 2},
      {"RLA $2000,Y: ROL with C in, then AND", {0x3B, 0x00, 0x20}, {0xFF, 0, 0x01, C, 0xFF},
       {{0x2001, 0x80}}, {0x01, 0, 0x01, C, 0xFF}, {{0x2001, 0x01}}, 3},
      {"SRE $0C,X: LSR into C, then EOR", {0x57, 0x0C}, {0x01, 0x04, 0, 0, 0xFF}, {{0x10, 0x03}},
       {0x00, 0x04, 0, Z | C, 0xFF}, {{0x10, 0x01}}, 2},
      {"RRA $10: ROR, then ADC without the rotated-out carry", {0x67, 0x10}, {0x01, 0, 0, C, 0xFF},
       {{0x10, 0x02}}, {0x82, 0, 0, N, 0xFF}, {{0x10, 0x81}}, 2},
      {"RRA $10: the bit rotated out is ADC's carry", {0x67, 0x10}, {0x10, 0, 0, 0, 0xFF},
       {{0x10, 0x01}}, {0x11, 0, 0, 0, 0xFF}, {{0x10, 0x00}}, 2},
      {"DCP $2000: DEC, then CMP equal", {0xCF, 0x00, 0x20}, {0x42, 0, 0, 0, 0xFF}, {{0x2000, 0x43}},
       {0x42, 0, 0, Z | C, 0xFF}, {{0x2000, 0x42}}, 3},
      {"DCP ($20),Y wraps to $FF and compares below", {0xD3, 0x20}, {0x10, 0, 0x02, C, 0xFF},
       {{0x20, 0x00}, {0x21, 0x20}}, {0x10, 0, 0x02, 0, 0xFF}, {{0x2002, 0xFF}}, 2},
      {"ISC $10: INC, then SBC", {0xE7, 0x10}, {0x30, 0, 0, C, 0xFF}, {{0x10, 0x0F}},
       {0x20, 0, 0, C, 0xFF}, {{0x10, 0x10}}, 2},
      {"ISC $2000,X with a borrow in", {0xFF, 0x00, 0x20}, {0x00, 0x01, 0, 0, 0xFF}, {{0x2001, 0xFF}},
       {0xFF, 0x01, 0, N, 0xFF}, {{0x2001, 0x00}}, 3},
  });
}

TEST(CompatibleCpu, ReadModifyWriteIntoTheChipPageReachesTheChip) {
  fixture::BareMachine();
  Poke(0x1000, {0xCF, 0x04, 0xD4});  // DCP $D404: memory there reads 0
  m.pc = 0x1000;
  CpuStepCompatible(&machine_state);
  // DEC turns the 0 read at $D404 into $FF. The write must land in the chip's register 4, while
  // the memory cell beneath it keeps its 0.
  EXPECT_EQ(sid_state.registers[4], 0xFF);
  EXPECT_EQ(m.memory[0xD404], 0x00);
}

// ARR takes its flags from the rotated result. $C0 with C clear becomes $60, where bits 6 and 5
// are both 1, so C is set and V clear. $80 with C set becomes $C0, where bit 6 is 1 and bit 5 is
// 0, so V is set too. SBX works on $0F AND $FC = $0C, and taking away 1 gives $0B with C set, as
// nothing was borrowed.
TEST(CompatibleCpu, LoadsStoresAndImmediatesFollowTheirRules) {
  RunCases({
      {"SAX $10 stores A AND X, flags untouched", {0x87, 0x10}, {0xF0, 0x3C, 0, Z | N, 0xFF}, {},
       {0xF0, 0x3C, 0, Z | N, 0xFF}, {{0x10, 0x30}}, 2},
      {"SAX $0C,Y indexes by Y", {0x97, 0x0C}, {0xFF, 0x0F, 0x04, 0, 0xFF}, {},
       {0xFF, 0x0F, 0x04, 0, 0xFF}, {{0x10, 0x0F}}, 2},
      {"SAX $2000", {0x8F, 0x00, 0x20}, {0x0F, 0xFF, 0, 0, 0xFF}, {}, {0x0F, 0xFF, 0, 0, 0xFF},
       {{0x2000, 0x0F}}, 3},
      {"LAX $10 loads A and X", {0xA7, 0x10}, {0, 0, 0, 0, 0xFF}, {{0x10, 0x80}}, {0x80, 0x80, 0, N, 0xFF},
       {}, 2},
      {"LAX $0C,Y indexes by Y", {0xB7, 0x0C}, {0x55, 0x55, 0x04, 0, 0xFF}, {{0x10, 0x00}},
       {0x00, 0x00, 0x04, Z, 0xFF}, {}, 2},
      {"LAX ($20),Y", {0xB3, 0x20}, {0, 0, 0x01, 0, 0xFF}, {{0x20, 0x00}, {0x21, 0x30}, {0x3001, 0x7F}},
       {0x7F, 0x7F, 0x01, 0, 0xFF}, {}, 2},
      {"ANC #$81: C from bit 7", {0x0B, 0x81}, {0xC0, 0, 0, 0, 0xFF}, {}, {0x80, 0, 0, N | C, 0xFF}, {}, 2},
      {"ANC #$7F ($2B) clears C", {0x2B, 0x7F}, {0xC0, 0, 0, C, 0xFF}, {}, {0x40, 0, 0, 0, 0xFF}, {}, 2},
      {"ALR #$03: AND, then LSR", {0x4B, 0x03}, {0x03, 0, 0, 0, 0xFF}, {}, {0x01, 0, 0, C, 0xFF}, {}, 2},
      {"ARR #$FF: C = bit 6, V = bit 6 XOR bit 5", {0x6B, 0xFF}, {0xC0, 0, 0, 0, 0xFF}, {},
       {0x60, 0, 0, C, 0xFF}, {}, 2},
      {"ARR #$FF takes C in at bit 7", {0x6B, 0xFF}, {0x80, 0, 0, C, 0xFF}, {},
       {0xC0, 0, 0, N | V | C, 0xFF}, {}, 2},
      {"SBX #$01: X = (A AND X) - 1, A kept", {0xCB, 0x01}, {0x0F, 0xFC, 0, 0, 0xFF}, {},
       {0x0F, 0x0B, 0, C, 0xFF}, {}, 2},
      {"SBX below zero clears C", {0xCB, 0x01}, {0xFF, 0x00, 0, C, 0xFF}, {}, {0xFF, 0xFF, 0, N, 0xFF},
       {}, 2},
      {"SBX ignores the carry in and decimal mode", {0xCB, 0x01}, {0x10, 0x10, 0, D, 0xFF}, {},
       {0x10, 0x0F, 0, D | C, 0xFF}, {}, 2},
      {"SBC #$01 ($EB) as $E9", {0xEB, 0x01}, {0x10, 0, 0, C, 0xFF}, {}, {0x0F, 0, 0, C, 0xFF}, {}, 2},
  });
}

// The forms this machine picks for the opcodes that vary between chips.
TEST(CompatibleCpu, UnstableOpcodesTakeTheirCommonlyDocumentedForms) {
  // The store opcodes mask with the high byte of the base address plus 1: for $2000 that is $21,
  // so SHA stores $FF AND $0F AND $21 = $01. No index here crosses a page. ANE with A = 0 gives
  // $EE AND $5A = $4A.
  RunCases({
      {"ANE #$FF: (A OR $EE) AND X AND #", {0x8B, 0xFF}, {0x00, 0x5A, 0, 0, 0xFF}, {},
       {0x4A, 0x5A, 0, 0, 0xFF}, {}, 2},
      {"LXA #$FF: A = X = (A OR $EE) AND #", {0xAB, 0xFF}, {0x11, 0x00, 0, 0, 0xFF}, {},
       {0xFF, 0xFF, 0, N, 0xFF}, {}, 2},
      {"SHA $2000,Y: A AND X AND $21", {0x9F, 0x00, 0x20}, {0xFF, 0x0F, 0x01, 0, 0xFF}, {},
       {0xFF, 0x0F, 0x01, 0, 0xFF}, {{0x2001, 0x01}}, 3},
      {"SHA ($20),Y: the pointer's high byte + 1", {0x93, 0x20}, {0xFF, 0xFF, 0x02, 0, 0xFF},
       {{0x20, 0x00}, {0x21, 0x30}}, {0xFF, 0xFF, 0x02, 0, 0xFF}, {{0x3002, 0x31}}, 2},
      {"SHX $2000,Y: X AND $21", {0x9E, 0x00, 0x20}, {0, 0xFF, 0x03, 0, 0xFF}, {},
       {0, 0xFF, 0x03, 0, 0xFF}, {{0x2003, 0x21}}, 3},
      {"SHY $2000,X: Y AND $21", {0x9C, 0x00, 0x20}, {0, 0x03, 0xFF, 0, 0xFF}, {},
       {0, 0x03, 0xFF, 0, 0xFF}, {{0x2003, 0x21}}, 3},
      {"TAS $2000,Y: S = A AND X, stores S AND $21", {0x9B, 0x00, 0x20}, {0xF3, 0x3F, 0, 0, 0xFF}, {},
       {0xF3, 0x3F, 0, 0, 0x33}, {{0x2000, 0x21}}, 3},
      {"LAS $2000,Y: A = X = S = memory AND S", {0xBB, 0x00, 0x20}, {0, 0, 0, Z, 0xF0},
       {{0x2000, 0x3C}}, {0x30, 0x30, 0, 0, 0x30}, {}, 3},
  });
}

// A, X, Y and S hold different values, and P = $C3 has N, V, Z and C set, so an opcode that loaded
// a register or set flags from its operand would show. In the $1C case $FFFF + $34 passes the end
// of memory, which is $0033 in 16 bits.
TEST(CompatibleCpu, UndocumentedNopsReadTheirOperandAndChangeNothing) {
  RunCases({
      {"$1A", {0x1A}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, 1},
      {"$80 #", {0x80, 0xE8}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, 2},
      {"$04 zp", {0x04, 0x10}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {{0x10, 0x99}},
       {0x12, 0x34, 0x56, 0xC3, 0xF0}, {{0x10, 0x99}}, 2},
      {"$14 zp,X", {0x14, 0x10}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, 2},
      {"$1C abs,X", {0x1C, 0xFF, 0xFF}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {},
       {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, 3},
      {"$0C abs on the chip's page", {0x0C, 0x04, 0xD4}, {0x12, 0x34, 0x56, 0xC3, 0xF0}, {},
       {0x12, 0x34, 0x56, 0xC3, 0xF0}, {}, 3},
  });
  // This sees the chip as the table's last case left it, the one that reads $D404.
  for (uint8_t r : sid_state.registers) EXPECT_EQ(r, 0) << "a read reaches no register";
}

// The lengths as a data sheet lists them, apart from the decoding grid.
TEST(CompatibleCpu, EveryUndocumentedOpcodeConsumesItsRealLength) {
  // The index is the length in bytes, which is why the first list is empty and the loop starts at
  // 1.
  const std::vector<std::vector<int>> by_length = {
      {},
      {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA},
      {0x80, 0x82, 0x89, 0xC2, 0xE2, 0x0B, 0x2B, 0x4B, 0x6B, 0x8B, 0xAB, 0xCB, 0xEB,  // #
       0x04, 0x44, 0x64, 0x07, 0x27, 0x47, 0x67, 0x87, 0xA7, 0xC7, 0xE7,              // zp
       0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4, 0x17, 0x37, 0x57, 0x77, 0x97, 0xB7, 0xD7, 0xF7,
       0x03, 0x23, 0x43, 0x63, 0x83, 0xA3, 0xC3, 0xE3,                                // (zp,X)
       0x13, 0x33, 0x53, 0x73, 0x93, 0xB3, 0xD3, 0xF3},                               // (zp),Y
      {0x0C, 0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC, 0x9C, 0x9E,
       0x0F, 0x2F, 0x4F, 0x6F, 0x8F, 0xAF, 0xCF, 0xEF,
       0x1F, 0x3F, 0x5F, 0x7F, 0x9F, 0xBF, 0xDF, 0xFF,
       0x1B, 0x3B, 0x5B, 0x7B, 0x9B, 0xBB, 0xDB, 0xFB},
  };
  // Kept apart because a JAM has no length to check: PC does not move past it but goes to $0001.
  const std::vector<int> jams = {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2};
  // Counts how often each opcode is listed, so that a duplicate shows up as well as a gap.
  int listed[256] = {};
  for (size_t length = 1; length < by_length.size(); length++) {
    for (int op : by_length[length]) {
      SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << op);
      listed[op]++;
      fixture::BareMachine();
      // Every opcode gets two operand bytes, whether it uses them or not, so PC alone tells how
      // many it consumed.
      Poke(0x1000, {(uint8_t)op, 0x10, 0x20});
      m.pc = 0x1000;
      CpuStepCompatible(&machine_state);
      EXPECT_EQ(m.pc, 0x1000 + length);
    }
  }
  for (int op : jams) {
    SCOPED_TRACE(testing::Message() << std::hex << "JAM $" << op);
    listed[op]++;
    fixture::BareMachine();
    Poke(0x1000, {(uint8_t)op});
    m.pc = 0x1000;
    CpuStepCompatible(&machine_state);
    EXPECT_EQ(m.pc, 0x0001) << "where a routine's final return lands";
  }
  for (int op = 0; op < 256; op++) {
    const bool undocumented = InstructionTable[op] == Undefined;
    // The lists hold 6 + 54 + 33 opcodes and 12 JAMs, 105 in all, which leaves 151 documented ones
    // that must not be listed.
    EXPECT_EQ(listed[op], undocumented ? 1 : 0) << std::hex << "opcode $" << op;
    // The two tables must complement each other: an opcode is defined in exactly one of them.
    EXPECT_EQ(UndocumentedInstructionTable[op] == Documented, !undocumented) << std::hex << "opcode $" << op;
  }
}

TEST(CompatibleCpu, JamEndsTheRoutineAsAReturnDoes) {
  fixture::BareMachine();
  Poke(0x1000, {
      0xA9, 0x0F,        // LDA #$0F
      0x8D, 0x18, 0xD4,  // STA $D418
      0x02,              // JAM
      0x8D, 0x00, 0xD4,  // STA $D400   never reached
  });
  // The step function is part of the global state, so it is set for this call and put back to null
  // before the checks, which might leave the test early if they were fatal.
  machine_state.step = CpuStepCompatible;
  CpuCallRoutine(&machine_state, 0x1000, 0);
  machine_state.step = nullptr;
  EXPECT_EQ(m.pc, 0x0001);
  // $D418 is register $18, or 24. The value shows that the code before the JAM ran, and register 0
  // that the store after it did not.
  EXPECT_EQ(sid_state.registers[24], 0x0F);
  EXPECT_EQ(sid_state.registers[0], 0x00);
  // The routine has to end through the JAM itself, not by being cut off.
  EXPECT_EQ(m.calls_cut_off, 0u);
}

// --- decimal mode ------------------------------------------------------------

TEST(CompatibleCpu, DecimalAdcAndSbcFollowThePublishedNmosRules) {
  // In 58 + 46 + 1 the low nibbles give 15, so 5 and a carry, and the high ones 5 + 4 + 1 = $A. N
  // and V come from that $A, before the correction makes it 0 with C set. For ARR, $FF rotates to
  // $7F; both nibbles are then raised by 6, the low one without a carry into the high one, giving
  // $D5.
  RunCases({
      {"ADC 09 + 01 = 10", {0x69, 0x01}, {0x09, 0, 0, D, 0xFF}, {}, {0x10, 0, 0, D, 0xFF}, {}, 2},
      {"ADC 99 + 01 = 00 carry; N from the high nibble, Z from the binary sum", {0x69, 0x01},
       {0x99, 0, 0, D, 0xFF}, {}, {0x00, 0, 0, D | N | C, 0xFF}, {}, 2},
      {"ADC 58 + 46 + 1 = 05 carry; V as the high nibble left it", {0x69, 0x46},
       {0x58, 0, 0, D | C, 0xFF}, {}, {0x05, 0, 0, D | N | V | C, 0xFF}, {}, 2},
      {"ADC 50 + 50 = 00 carry, V", {0x69, 0x50}, {0x50, 0, 0, D, 0xFF}, {},
       {0x00, 0, 0, D | N | V | C, 0xFF}, {}, 2},
      {"SBC 46 - 12 = 34", {0xE9, 0x12}, {0x46, 0, 0, D | C, 0xFF}, {}, {0x34, 0, 0, D | C, 0xFF}, {}, 2},
      {"SBC 40 - 13 = 27, the low nibble borrows", {0xE9, 0x13}, {0x40, 0, 0, D | C, 0xFF}, {},
       {0x27, 0, 0, D | C, 0xFF}, {}, 2},
      {"SBC 00 - 01 = 99 borrow; flags binary", {0xE9, 0x01}, {0x00, 0, 0, D | C, 0xFF}, {},
       {0x99, 0, 0, D | N, 0xFF}, {}, 2},
      {"SBC 32 - 02 - borrow = 29", {0xE9, 0x02}, {0x32, 0, 0, D, 0xFF}, {}, {0x29, 0, 0, D | C, 0xFF}, {}, 2},
      {"ISC $10 in decimal: INC, then decimal SBC", {0xE7, 0x10}, {0x20, 0, 0, D | C, 0xFF},
       {{0x10, 0x00}}, {0x19, 0, 0, D | C, 0xFF}, {{0x10, 0x01}}, 2},
      {"RRA $10 in decimal: ROR, then decimal ADC", {0x67, 0x10}, {0x09, 0, 0, D, 0xFF},
       {{0x10, 0x02}}, {0x10, 0, 0, D, 0xFF}, {{0x10, 0x01}}, 2},
      {"ARR #$FF in decimal: each nibble corrected", {0x6B, 0xFF}, {0xFF, 0, 0, D, 0xFF}, {},
       {0xD5, 0, 0, D | C, 0xFF}, {}, 2},
  });
}

// One state of a hardware-derived test: registers and the memory cells it lists.
struct JsonState {
  // A register whose key is not found reads as 0.
  unsigned pc = 0, s = 0, a = 0, x = 0, y = 0, p = 0;
  std::vector<std::pair<unsigned, unsigned>> ram;
};

// Finds the quoted key and reads the decimal number behind it. The + 3 skips the two quotes and
// the colon, so no space may stand before the colon. A key first found at or beyond `to` gives 0,
// and so does one not found at all, since npos is the largest value.
unsigned JsonNumber(const std::string &text, size_t from, size_t to, const char *key) {
  const size_t at = text.find(std::string("\"") + key + "\":", from);
  return at < to ? (unsigned)std::strtoul(text.c_str() + at + std::strlen(key) + 3, nullptr, 10) : 0;
}

// Reads the object after `"Initial":` or `"Final":` at `from`.
JsonState ParseJsonState(const std::string &text, size_t from) {
  JsonState state;
  // The registers are searched for only up to here, so they must come before RAM in the object.
  // The bound keeps a missing key from being read out of the next object.
  const size_t ram = text.find("\"RAM\":[", from);
  state.pc = JsonNumber(text, from, ram, "PC");
  state.s = JsonNumber(text, from, ram, "S");
  state.a = JsonNumber(text, from, ram, "A");
  state.x = JsonNumber(text, from, ram, "X");
  state.y = JsonNumber(text, from, ram, "Y");
  state.p = JsonNumber(text, from, ram, "P");
  const size_t end = text.find("]]", ram);
  // The 7 is the length of the text searched for above, outer bracket included, so each further
  // bracket opens one pair of address and value. The first "]]" closes the last pair and the list.
  for (size_t at = text.find('[', ram + 7); at < end; at = text.find('[', at + 1)) {
    char *rest = nullptr;
    const unsigned address = (unsigned)std::strtoul(text.c_str() + at + 1, &rest, 10);
    // `rest` points at the comma behind the address: [4096,105] gives address 4096 and value 105.
    state.ram.push_back({address, (unsigned)std::strtoul(rest + 1, nullptr, 10)});
  }
  return state;
}

TEST(CompatibleCpu, DecimalAdcAndSbcMatchTheHardwareDerivedTests) {
  const char *opcodes[] = {"61", "65", "69", "6d", "71", "75", "79", "7d",
                           "e1", "e5", "e9", "ed", "f1", "f5", "f9", "fd"};
  unsigned run = 0;
  for (const char *opcode : opcodes) {
    std::ifstream in(std::string(QUAVETTE_SHARED_DIR) + "/corpus/cpu-vectors/Mos6502/" + opcode + ".json");
    // Skipping returns from the test, so one missing file also ends it for the opcodes after it,
    // and the count at the end is not reached.
    if (!in) GTEST_SKIP() << "the hardware-derived 6502 tests are not on this machine";
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    for (size_t at = text.find("\"Initial\":"); at != std::string::npos;
         at = text.find("\"Initial\":", at + 1)) {
      const JsonState before = ParseJsonState(text, at);
      if (!(before.p & FlagD)) continue;  // binary ones are the simple machine's vectors
      // Searching on from the same position finds the "Final" that belongs to this "Initial",
      // provided it comes after it in the file.
      const JsonState after = ParseJsonState(text, text.find("\"Final\":", at));
      SCOPED_TRACE(testing::Message() << "opcode " << opcode << " A " << before.a << " P " << before.p);
      fixture::BareMachine();
      // These cells include the instruction itself, as nothing else here writes code to memory.
      for (const auto &cell : before.ram) m.memory[cell.first] = (uint8_t)cell.second;
      m.pc = (uint16_t)before.pc;
      m.a = (uint8_t)before.a;
      m.x = (uint8_t)before.x;
      m.y = (uint8_t)before.y;
      m.p = (uint8_t)before.p;
      m.s = (uint8_t)before.s;
      CpuStepCompatible(&machine_state);
      // Only A, the flags and PC are compared. ADC and SBC write no memory and leave X, Y and S
      // alone.
      EXPECT_EQ(m.a, after.a);
      // Bits 4 and 5 are left out, since the 6502 has no real flags there.
      EXPECT_EQ(m.p & 0xCF, after.p & 0xCF);
      EXPECT_EQ(m.pc, after.pc);
      run++;
    }
  }
  // Without this, files in which no "Initial" object was found would pass without a single step.
  EXPECT_GT(run, 500u) << "about half of the 1,600 tests start in decimal mode";
}

}  // namespace
