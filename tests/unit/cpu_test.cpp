// The 6502 core by rule rather than by opcode: the memory bus and its
// sound-chip page, the saturating stack, the decoding tables' quirks,
// address arithmetic per addressing mode, branches, jumps, returns and the
// one-byte undefined opcodes. Per-opcode arithmetic is covered by the
// hardware-derived vectors; only this machine's departures are checked here.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "cpu/decoding.h"
#include "psid_fixture.h"

namespace {

using fixture::Poke;
// The same global object under a short name: tests set registers through m and pass &machine_state
// to the core, so both spellings see each other's changes.
MachineState &m = machine_state;

class CpuTest : public ::testing::Test {
 protected:
  // Runs before each test, since the machine and the chip are globals that would carry state from
  // one test to the next. Expectations that an untouched byte or register reads 0 depend on it.
  // Table-driven tests that need a clean start for each row call BareMachine again inside their
  // loop.
  void SetUp() override { fixture::BareMachine(); }

  // Runs the one instruction at `pc`.
  static void StepAt(uint16_t pc) {
    // Only PC is set here; A, X, Y, S and P stay as the test left them. To run on from wherever an
    // instruction ended, tests call CpuStep directly instead.
    m.pc = pc;
    CpuStep(&machine_state);
  }
};

// One byte placed in memory before a step. Many rows add a decoy, often $EE, at the address a
// wrong carry or wrap would reach, so such a mistake loads a recognisable value.
struct Poked {
  uint16_t address;
  uint8_t value;
};

// --- memory bus ------------------------------------------------------------

TEST_F(CpuTest, StoresIntoTheSoundChipPageReachTheChipAndNeverMemory) {
  // The register is the low five bits of the address throughout $D400-$D7FF: $D5F4 gives $14,
  // register 20, and $D7F8 gives $18, register 24. $D3FF and $D800 sit just outside the range and
  // must behave as plain memory.
  struct Case {
    uint16_t address;
    int sid_register;  // -1: an ordinary memory store
  } cases[] = {
      {0xD3FF, -1}, {0xD400, 0}, {0xD404, 4}, {0xD418, 24}, {0xD420, 0},
      {0xD5F4, 20}, {0xD7E0, 0}, {0xD7F8, 24}, {0xD800, -1}, {0x0000, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.address);
    fixture::BareMachine();
    // Differs from the $41 about to be written, so the checks can tell a byte that was left alone
    // from one that was overwritten.
    m.memory[c.address] = 0x77;
    CpuWriteByte(&machine_state, c.address, 0x41);
    if (c.sid_register < 0) {
      EXPECT_EQ(m.memory[c.address], 0x41);
      for (uint8_t r : sid_state.registers) EXPECT_EQ(r, 0);
    } else {
      EXPECT_EQ(m.memory[c.address], 0x77);
      EXPECT_EQ(sid_state.registers[c.sid_register], 0x41);
      EXPECT_EQ(CpuReadByte(&machine_state, c.address, 0), 0x77) << "reads return memory, not the chip";
    }
  }
}

TEST_F(CpuTest, RegisterNumbersAboveTheFileAreDroppedWithoutTouchingMemory) {
  // A copy of the whole chip state, not just its registers, so a dropped write that disturbs any
  // other field is caught too.
  SidState before;
  std::memcpy(&before, &sid_state, sizeof before);
  // The low five bits give 25, 31 and 31, while the register file ends at 24. $D7FF checks that
  // the rule also holds in the last mirror.
  for (uint16_t address : {0xD419, 0xD41F, 0xD7FF}) {
    CpuWriteByte(&machine_state, address, 0xFF);
    EXPECT_EQ(m.memory[address], 0);
  }
  EXPECT_EQ(std::memcmp(&before, &sid_state, sizeof before), 0);
}

TEST_F(CpuTest, FetchingAtFFFFWrapsThePcToZero) {
  m.memory[0xFFFF] = 0xAB;
  m.pc = 0xFFFF;
  // The last argument asks for PC to advance. The address is passed by value, so the byte comes
  // from $FFFF even though PC has moved to $0000 by the time the call returns.
  EXPECT_EQ(CpuReadByte(&machine_state, m.pc, 1), 0xAB);
  EXPECT_EQ(m.pc, 0x0000);
  EXPECT_EQ(CpuReadByte(&machine_state, 0x1234, 0), 0);
  EXPECT_EQ(m.pc, 0x0000) << "a read without advance leaves PC";
}

TEST_F(CpuTest, SetFlagTakesAnyNonzeroConditionAndTouchesOnlyItsMask) {
  m.p = 0x00;
  CpuSetFlag(&machine_state, FlagC, 0x100);
  EXPECT_EQ(m.p, FlagC) << "a carry out of bit 8 must not be cut to a byte";
  // Only the top bit is set, so a condition narrowed to 8 or 16 bits would read as zero. FlagC
  // from the call before must survive.
  CpuSetFlag(&machine_state, FlagV, 0x80000000u);
  EXPECT_EQ(m.p, FlagC | FlagV);
  m.p = 0xFF;
  CpuSetFlag(&machine_state, FlagZ, 0);
  EXPECT_EQ(m.p, 0xFF & ~FlagZ);
}

// --- stack -----------------------------------------------------------------

TEST_F(CpuTest, StackPushesStoreThenDecrementAndStopAtTheBottom) {
  m.s = 0xFF;
  CpuPush(&machine_state, 0x5A);
  EXPECT_EQ(m.memory[0x01FF], 0x5A);
  EXPECT_EQ(m.s, 0xFE);

  // With S at 0 the first push writes $0100 and S stays put, so the second push overwrites $11
  // with $22. A hardware 6502 would wrap S to $FF instead.
  m.s = 0x00;
  CpuPush(&machine_state, 0x11);
  CpuPush(&machine_state, 0x22);
  EXPECT_EQ(m.s, 0x00);
  EXPECT_EQ(m.memory[0x0100], 0x22);
  EXPECT_EQ(m.memory[0x00FF], 0) << "no push lands below the stack page";
}

TEST_F(CpuTest, StackPullsIncrementThenReadAndStopAtTheTop) {
  m.memory[0x01FF] = 0x99;
  m.memory[0x0100] = 0x42;
  // Decoys on both sides of the limit: a pull that ran past the stack page would return $13, and
  // one that wrapped S to 0 would return $42.
  m.memory[0x0200] = 0x13;
  m.s = 0xFF;
  EXPECT_EQ(CpuPull(&machine_state), 0x99);
  EXPECT_EQ(m.s, 0xFF);
  EXPECT_EQ(CpuPull(&machine_state), 0x99) << "every further pull returns $01FF again";
  EXPECT_EQ(m.s, 0xFF);

  m.s = 0xFE;
  EXPECT_EQ(CpuPull(&machine_state), 0x99);
  EXPECT_EQ(m.s, 0xFF);
  m.memory[0x0101] = 0x24;
  // S is incremented before the read, so the byte comes from $0101; reading first would return the
  // $42 still stored at $0100.
  m.s = 0x00;
  EXPECT_EQ(CpuPull(&machine_state), 0x24);
  EXPECT_EQ(m.s, 0x01);
}

// --- decoding tables -------------------------------------------------------

// The documented MOS 6502 opcodes; every other byte must decode as Undefined.
const std::set<int> &DocumentedOpcodes() {
  // Built once on first use and shared by the table test and the test that steps through the
  // undefined opcodes, so both work from the same list.
  static const std::set<int> opcodes = {
      0x00, 0x01, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0D, 0x0E,
      0x10, 0x11, 0x15, 0x16, 0x18, 0x19, 0x1D, 0x1E,
      0x20, 0x21, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2A, 0x2C, 0x2D, 0x2E,
      0x30, 0x31, 0x35, 0x36, 0x38, 0x39, 0x3D, 0x3E,
      0x40, 0x41, 0x45, 0x46, 0x48, 0x49, 0x4A, 0x4C, 0x4D, 0x4E,
      0x50, 0x51, 0x55, 0x56, 0x58, 0x59, 0x5D, 0x5E,
      0x60, 0x61, 0x65, 0x66, 0x68, 0x69, 0x6A, 0x6C, 0x6D, 0x6E,
      0x70, 0x71, 0x75, 0x76, 0x78, 0x79, 0x7D, 0x7E,
      0x81, 0x84, 0x85, 0x86, 0x88, 0x8A, 0x8C, 0x8D, 0x8E,
      0x90, 0x91, 0x94, 0x95, 0x96, 0x98, 0x99, 0x9A, 0x9D,
      0xA0, 0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA8, 0xA9, 0xAA, 0xAC, 0xAD, 0xAE,
      0xB0, 0xB1, 0xB4, 0xB5, 0xB6, 0xB8, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE,
      0xC0, 0xC1, 0xC4, 0xC5, 0xC6, 0xC8, 0xC9, 0xCA, 0xCC, 0xCD, 0xCE,
      0xD0, 0xD1, 0xD5, 0xD6, 0xD8, 0xD9, 0xDD, 0xDE,
      0xE0, 0xE1, 0xE4, 0xE5, 0xE6, 0xE8, 0xE9, 0xEA, 0xEC, 0xED, 0xEE,
      0xF0, 0xF1, 0xF5, 0xF6, 0xF8, 0xF9, 0xFD, 0xFE,
  };
  return opcodes;
}

TEST(DecodeTables, ExactlyTheDocumentedOpcodesAreDefined) {
  // Checks the list itself before it is used as the reference: a set swallows duplicates, so an
  // opcode mistyped as one already present would leave fewer than 151.
  ASSERT_EQ(DocumentedOpcodes().size(), 151u);
  for (int op = 0; op < 256; op++) {
    const bool documented = DocumentedOpcodes().count(op) != 0;
    // Comparing two booleans tests both directions: a documented opcode missing from the table
    // fails, and so does an undefined one that decodes to an instruction.
    EXPECT_EQ(InstructionTable[op] != Undefined, documented) << std::hex << "opcode $" << op;
  }
}

TEST(DecodeTables, SelectedOpcodesDecodeToTheirInstructionAndMode) {
  struct Case {
    uint8_t opcode;
    InstructionId id;
    AddressingMode mode;
  } cases[] = {
      {0x00, BRK, Implied},     {0x01, ORA, IndirectX},   {0x0A, ASL, Accumulator},
      {0x6C, JMP, Indirect},    {0x4C, JMP, Absolute},    {0x96, STX, ZeroPageY},
      {0xBE, LDX, AbsoluteY},   {0x91, STA, IndirectY},   {0xB6, LDX, ZeroPageY},
      {0x24, BIT, ZeroPage},    {0xF0, BEQ, Relative},    {0x20, JSR, Absolute},
      // Column $xA without an operand carries the Accumulator mode.
      {0x8A, TXA, Accumulator}, {0x9A, TXS, Accumulator}, {0xAA, TAX, Accumulator},
      {0xBA, TSX, Accumulator}, {0xCA, DEX, Accumulator}, {0xEA, NOP, Accumulator},
      // Undefined opcodes and the modes a few of them carry.
      {0x02, Undefined, NoMode}, {0x1A, Undefined, NoMode}, {0xEB, Undefined, NoMode},
      {0xFF, Undefined, NoMode}, {0x0C, Undefined, Absolute}, {0x9E, Undefined, AbsoluteX},
      {0x04, Undefined, ZeroPage}, {0x44, Undefined, ZeroPage}, {0x64, Undefined, ZeroPage},
      {0xD4, Undefined, ZeroPageX}, {0xF4, Undefined, ZeroPageX}, {0x80, Undefined, Immediate},
      {0x89, Undefined, Immediate}, {0xDA, Undefined, Accumulator}, {0xFA, Undefined, Accumulator},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opcode);
    EXPECT_EQ(InstructionTable[c.opcode], c.id);
    EXPECT_EQ(CpuDecodeMode(c.opcode), c.mode);
  }
  // Each table byte holds the modes of two neighbouring opcodes. Here $B is Implied for BRK and $6
  // is IndirectX for ORA, matching the first two rows above.
  EXPECT_EQ(ModeTable[0], 0x6B) << "opcode $00 in the low nibble, $01 in the high";
}

TEST(DecodeTables, OperandTakingInstructionsHoldOnlyRealOperandModes) {
  // Undefined opcodes whose table entry still names a mode. The mode has no effect when they run:
  // they are one byte long whatever it says, as the tests at the end check.
  const std::set<int> undefined_with_mode = {0x0C, 0x9E, 0x04, 0x44, 0x64, 0xD4,
                                             0xF4, 0x80, 0x89, 0xDA, 0xFA};
  for (int op = 0; op < 256; op++) {
    SCOPED_TRACE(op);
    const uint8_t id = InstructionTable[op];
    const uint8_t mode = CpuDecodeMode((uint8_t)op);
    // These comparisons rely on the numeric order of the enums: stores, arithmetic and branches
    // must stay contiguous, with BVS closing the branches at the start. Inserting or reordering an
    // InstructionId or AddressingMode changes which opcodes are checked.
    if ((id >= STA && id <= STY) || (id >= AND && id <= SBC)) { EXPECT_LE(mode, Accumulator); }
    if (id <= BVS) { EXPECT_EQ(mode, Relative); }
    if (id == Undefined && !undefined_with_mode.count(op)) { EXPECT_EQ(mode, NoMode); }
  }
}

// --- operand access --------------------------------------------------------

TEST_F(CpuTest, LoadsFormEffectiveAddressesWithTheirWrapRules) {
  // Indexing carries into the high byte for absolute addresses but is cut to eight bits in page
  // zero. With $80,X and X=$90 the sum is $110, so the load must come from $0010 and not from the
  // decoy at $0110.
  struct Case {
    const char *what;
    std::vector<uint8_t> code;
    uint8_t a, x, y;
    std::vector<Poked> memory;
    uint8_t expected;      // in A, or in X for LDX
    bool into_x;
    uint16_t length;       // how far PC moves
  } cases[] = {
      {"LDA $1234", {0xAD, 0x34, 0x12}, 0, 0, 0, {{0x1234, 0x11}}, 0x11, false, 3},
      {"LDA $12F0,X carries into the high byte", {0xBD, 0xF0, 0x12}, 0, 0x20, 0,
       {{0x1310, 0x22}, {0x1210, 0xEE}}, 0x22, false, 3},
      {"LDA $FFFF,X wraps to $0000", {0xBD, 0xFF, 0xFF}, 0, 0x01, 0, {{0x0000, 0x33}}, 0x33, false, 3},
      {"LDA $FFFE,Y wraps to $0001", {0xB9, 0xFE, 0xFF}, 0, 0, 0x03, {{0x0001, 0x44}}, 0x44, false, 3},
      {"LDA $80", {0xA5, 0x80}, 0, 0, 0, {{0x0080, 0x55}}, 0x55, false, 2},
      {"LDA $80,X stays in page zero", {0xB5, 0x80}, 0, 0x90, 0,
       {{0x0010, 0x66}, {0x0110, 0xEE}}, 0x66, false, 2},
      {"LDX $F0,Y stays in page zero", {0xB6, 0xF0}, 0, 0, 0x20,
       {{0x0010, 0x77}, {0x0110, 0xEE}}, 0x77, true, 2},
      {"LDA ($FF,X) takes the high byte from $0000", {0xA1, 0xFF}, 0, 0, 0,
       {{0x00FF, 0x34}, {0x0000, 0x12}, {0x0100, 0x56}, {0x1234, 0x88}, {0x5634, 0xEE}}, 0x88, false, 2},
      {"LDA ($F5,X) indexes within page zero", {0xA1, 0xF5}, 0, 0x10, 0,
       {{0x0005, 0x34}, {0x0006, 0x12}, {0x0105, 0xEE}, {0x1234, 0x99}}, 0x99, false, 2},
      {"LDA ($FF),Y: pointer $FFFF from $00FF/$0000, plus 2 is $0001", {0xB1, 0xFF}, 0, 0, 0x02,
       {{0x00FF, 0xFF}, {0x0000, 0xFF}, {0x0001, 0xA5}}, 0xA5, false, 2},
      {"LDA ($40),Y carries into the high byte", {0xB1, 0x40}, 0, 0, 0x20,
       {{0x0040, 0xF0}, {0x0041, 0x12}, {0x1310, 0xB6}, {0x1210, 0xEE}}, 0xB6, false, 2},
      {"LDA #$5A", {0xA9, 0x5A}, 0, 0, 0, {}, 0x5A, false, 2},
      {"ASL A reads and writes A", {0x0A}, 0x21, 0, 0, {}, 0x42, false, 1},
      {"LDA $D404 reads memory, not the chip", {0xAD, 0x04, 0xD4}, 0, 0, 0, {{0xD404, 0x3C}}, 0x3C, false, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The reset has to come before the pokes, as it would otherwise wipe them. The code goes to
    // $0300, clear of page zero, the stack and the addresses the rows use.
    fixture::BareMachine();
    for (const Poked &p : c.memory) m.memory[p.address] = p.value;
    for (size_t i = 0; i < c.code.size(); i++) m.memory[0x0300 + i] = c.code[i];
    m.a = c.a;
    m.x = c.x;
    m.y = c.y;
    StepAt(0x0300);
    EXPECT_EQ(c.into_x ? m.x : m.a, c.expected);
    EXPECT_EQ(m.pc, 0x0300 + c.length);
  }
}

TEST_F(CpuTest, StoresReachTheirEffectiveAddressThroughTheBus) {
  // Each row puts $C5 in the register its instruction stores, so one expected value serves STA,
  // STX and STY alike.
  struct Case {
    const char *what;
    std::vector<uint8_t> code;
    uint8_t a, x, y;
    std::vector<Poked> memory;
    uint16_t address;   // where the value $C5 must land
    // -2 stands for neither place: $D41F selects register 31, past the end of the file, so the
    // write must vanish. Only memory is checked for that row here; the chip's side has its own
    // test above.
    int sid_register;   // or the chip register it must reach, memory unchanged
  } cases[] = {
      {"STA $D400,Y with Y=$18 reaches register 24", {0x99, 0x00, 0xD4}, 0xC5, 0, 0x18, {}, 0xD418, 24},
      {"STA ($FB),Y with pointer $D400 reaches register 4", {0x91, 0xFB}, 0xC5, 0, 0x04,
       {{0x00FB, 0x00}, {0x00FC, 0xD4}}, 0xD404, 4},
      {"STA $D3F0,X carries into the chip page", {0x9D, 0xF0, 0xD3}, 0xC5, 0x15, 0, {}, 0xD405, 5},
      {"STA $FFFF,X wraps to $0000", {0x9D, 0xFF, 0xFF}, 0xC5, 0x01, 0, {}, 0x0000, -1},
      {"STA ($FF,X) takes the high byte from $0000", {0x81, 0xFF}, 0xC5, 0, 0,
       {{0x00FF, 0x00}, {0x0000, 0x20}}, 0x2000, -1},
      {"STX $F0,Y stays in page zero", {0x96, 0xF0}, 0, 0xC5, 0x20, {}, 0x0010, -1},
      {"STY $FF,X stays in page zero", {0x94, 0xFF}, 0, 0x02, 0xC5, {}, 0x0001, -1},
      {"STY $D41F reaches no register and not memory", {0x8C, 0x1F, 0xD4}, 0, 0, 0xC5, {}, 0xD41F, -2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    for (const Poked &p : c.memory) m.memory[p.address] = p.value;
    for (size_t i = 0; i < c.code.size(); i++) m.memory[0x0300 + i] = c.code[i];
    m.a = c.a;
    m.x = c.x;
    m.y = c.y;
    StepAt(0x0300);
    EXPECT_EQ(m.pc, 0x0300 + c.code.size());
    if (c.sid_register == -1) {
      EXPECT_EQ(m.memory[c.address], 0xC5);
    } else {
      EXPECT_EQ(m.memory[c.address], 0);
      if (c.sid_register >= 0) { EXPECT_EQ(sid_state.registers[c.sid_register], 0xC5); }
    }
  }
}

TEST_F(CpuTest, ReadModifyWriteWritesBackToTheAddressItLoaded) {
  // INC $D404 reads $40 from memory and sends $41 to the chip. Memory still holds $40, so the
  // instruction works on the stored byte and not on what the chip last received.
  struct Case {
    const char *what;
    uint16_t at;
    std::vector<uint8_t> code;
    uint8_t x, p;
    uint16_t address;
    uint8_t before, after;
    int sid_register;  // the write-back goes to the chip, memory keeps `before`
  } cases[] = {
      {"INC $D404", 0x0300, {0xEE, 0x04, 0xD4}, 0, 0, 0xD404, 0x40, 0x41, 4},
      {"INC $D3FF,X", 0x0300, {0xFE, 0xFF, 0xD3}, 0x05, 0, 0xD404, 0x40, 0x41, 4},
      {"DEC $FFFF,X wraps to $0001", 0x0300, {0xDE, 0xFF, 0xFF}, 0x02, 0, 0x0001, 0x00, 0xFF, -1},
      {"ASL $F8,X stays in page zero", 0x0300, {0x16, 0xF8}, 0x10, 0, 0x0008, 0x41, 0x82, -1},
      {"ROL $10 takes the carry in", 0x0300, {0x26, 0x10}, 0, FlagC, 0x0010, 0x40, 0x81, -1},
      {"LSR $2000", 0x0300, {0x4E, 0x00, 0x20}, 0, 0, 0x2000, 0x81, 0x40, -1},
      // The operand bytes are read again behind PC, which has wrapped to $0000.
      {"INC $1234 at $FFFD", 0xFFFD, {0xEE, 0x34, 0x12}, 0, 0, 0x1234, 0x07, 0x08, -1},
      {"INC $E0 at $FFFE", 0xFFFE, {0xE6, 0xE0}, 0, 0, 0x00E0, 0x07, 0x08, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    // The cast keeps the index inside the 64 KB for code placed at the top of memory. The last two
    // rows end exactly at $FFFF, so PC finishes at $0000.
    for (size_t i = 0; i < c.code.size(); i++) m.memory[(uint16_t)(c.at + i)] = c.code[i];
    m.memory[c.address] = c.before;
    m.x = c.x;
    m.p = c.p;
    StepAt(c.at);
    EXPECT_EQ(m.pc, (uint16_t)(c.at + c.code.size())) << "a write-back never moves PC";
    if (c.sid_register >= 0) {
      EXPECT_EQ(sid_state.registers[c.sid_register], c.after);
      EXPECT_EQ(m.memory[c.address], c.before);
    } else {
      EXPECT_EQ(m.memory[c.address], c.after);
    }
  }
}

// --- instruction groups ----------------------------------------------------

TEST_F(CpuTest, InstructionsSetFlagsByThisMachinesRules) {
  // Rows start with flags that must change as well as flags that must survive: LSR begins with N
  // set and has to clear it, while the decimal rows keep D and still add in binary, $09 + $01
  // giving $0A rather than $10.
  struct Case {
    const char *what;
    std::vector<uint8_t> code;
    uint8_t a, x, p;
    // Placed at $0010 for the rows that use a page-zero operand; the others leave it 0.
    uint8_t operand_at_10;
    uint8_t a_after, x_after, p_after;
  } cases[] = {
      {"ADC signed overflow", {0x69, 0x50}, 0x50, 0, 0, 0, 0xA0, 0, FlagN | FlagV},
      {"ADC carry out", {0x69, 0x01}, 0xFF, 0, 0, 0, 0x00, 0, FlagZ | FlagC},
      {"SBC borrow", {0xE9, 0x01}, 0x00, 0, FlagC, 0, 0xFF, 0, FlagN},
      {"SBC signed overflow", {0xE9, 0x01}, 0x80, 0, FlagC, 0, 0x7F, 0, FlagC | FlagV},
      {"ADC ignores decimal mode", {0x69, 0x01}, 0x09, 0, FlagD, 0, 0x0A, 0, FlagD},
      {"SBC ignores decimal mode", {0xE9, 0x01}, 0x10, 0, FlagD | FlagC, 0, 0x0F, 0, FlagD | FlagC},
      {"CMP unsigned below", {0xC9, 0x80}, 0x7F, 0, 0, 0, 0x7F, 0, FlagN},
      {"CMP equal", {0xC5, 0x10}, 0x42, 0, 0, 0x42, 0x42, 0, FlagZ | FlagC},
      {"ASL A out of bit 7", {0x0A}, 0x80, 0, 0, 0, 0x00, 0, FlagZ | FlagC},
      {"LSR A out of bit 0", {0x4A}, 0x01, 0, FlagN, 0, 0x00, 0, FlagZ | FlagC},
      {"BIT takes N and V from memory", {0x24, 0x10}, 0x00, 0, 0, 0xC0, 0x00, 0, FlagZ | FlagN | FlagV},
      {"ROR A carries in at bit 7", {0x6A}, 0x01, 0, FlagC, 0, 0x80, 0, FlagN | FlagC},
      {"INC $10 wraps to zero", {0xE6, 0x10}, 0, 0, 0, 0xFF, 0, 0, FlagZ},
      {"DEX wraps to $FF", {0xCA}, 0, 0x00, FlagZ, 0, 0, 0xFF, FlagN},
      {"TAX with mode 9 copies and sets flags", {0xAA}, 0x80, 0x00, 0, 0, 0x80, 0x80, FlagN},
      {"TXA", {0x8A}, 0x12, 0x00, 0, 0, 0x00, 0x00, FlagZ},
      {"NOP with mode 9 leaves A", {0xEA}, 0x33, 0, 0, 0, 0x33, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    m.memory[0x10] = c.operand_at_10;
    for (size_t i = 0; i < c.code.size(); i++) m.memory[0x0300 + i] = c.code[i];
    m.a = c.a;
    m.x = c.x;
    m.p = c.p;
    StepAt(0x0300);
    EXPECT_EQ(m.a, c.a_after);
    EXPECT_EQ(m.x, c.x_after);
    // P is compared whole, so a row also fails when an instruction touches a flag it should leave
    // alone. For $80 - $01 the result $7F needs both C, as there is no borrow, and V, as -129 does
    // not fit a signed byte.
    EXPECT_EQ(m.p, c.p_after);
    EXPECT_EQ(m.pc, 0x0300 + c.code.size());
  }
}

TEST_F(CpuTest, TxsSetsNoFlagsButTsxDoes) {
  // A transferred zero would raise Z if TXS set flags, so P staying 0 proves that it does not. The
  // $80 used for TSX below must raise N.
  m.x = 0x00;
  m.p = 0x00;
  Poke(0x0300, {0x9A});  // TXS
  StepAt(0x0300);
  EXPECT_EQ(m.s, 0x00);
  EXPECT_EQ(m.p, 0x00);
  m.s = 0x80;
  Poke(0x0300, {0xBA});  // TSX
  StepAt(0x0300);
  EXPECT_EQ(m.x, 0x80);
  EXPECT_EQ(m.p, FlagN);
}

TEST_F(CpuTest, BranchesTestTheirFlagPairAndAlwaysConsumeTheOffset) {
  struct Branch {
    uint8_t opcode;
    uint8_t flag;
    // The flag value on which the branch is taken; each opcode is run with both values, so one run
    // jumps and the other falls through.
    bool on_set;
  } branches[] = {
      {0x90, FlagC, false}, {0xB0, FlagC, true}, {0xD0, FlagZ, false}, {0xF0, FlagZ, true},
      {0x10, FlagN, false}, {0x30, FlagN, true}, {0x50, FlagV, false}, {0x70, FlagV, true},
  };
  for (const Branch &b : branches) {
    for (bool set : {false, true}) {
      SCOPED_TRACE(testing::Message() << "opcode " << (int)b.opcode << " flag set " << set);
      // The other flags hold the opposite value, so a branch testing the wrong flag fails.
      const uint8_t p = set ? b.flag : (uint8_t)(0xFF & ~b.flag);
      Poke(0x1000, {b.opcode, 0x10});
      m.p = p;
      StepAt(0x1000);
      // The offset counts from the following instruction: $1002 + $10 is $1012. When not taken, PC
      // must still have passed the offset byte.
      EXPECT_EQ(m.pc, set == b.on_set ? 0x1012 : 0x1002);
      EXPECT_EQ(m.p, p);
    }
  }
}

TEST_F(CpuTest, BranchOffsetsAreSignedAndTargetsWrap) {
  // Targets are the address after the branch plus the signed offset, cut to 16 bits: $0012 - $80
  // gives $FF92, and $FFF2 + $7F gives $0071.
  struct Case {
    uint16_t at;
    uint8_t offset;
    uint16_t target;
  } cases[] = {
      {0x1000, 0xFE, 0x1000},  // back onto its own opcode
      {0x1000, 0x80, 0x0F82},  // 128 before the next instruction
      {0x1000, 0x7F, 0x1081},
      {0x0010, 0x80, 0xFF92},
      {0xFFF0, 0x7F, 0x0071},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.at);
    m.memory[c.at] = 0xD0;  // BNE
    m.memory[(uint16_t)(c.at + 1)] = c.offset;
    // Z clear means that BNE is taken in every row.
    m.p = 0;
    StepAt(c.at);
    EXPECT_EQ(m.pc, c.target);
  }
}

TEST_F(CpuTest, JsrPushesTheAddressOfItsLastByteAndRtsResumesAfterIt) {
  Poke(0x1000, {0x20, 0x00, 0x20});  // JSR $2000
  Poke(0x2000, {0x60});              // RTS
  m.s = 0xFF;
  StepAt(0x1000);
  EXPECT_EQ(m.pc, 0x2000);
  EXPECT_EQ(m.s, 0xFD);
  // The high byte is pushed first, so $1002 lies in memory as $02, $10. That is the last byte of
  // the JSR, and RTS adds one to reach $1003.
  EXPECT_EQ(m.memory[0x01FF], 0x10);
  EXPECT_EQ(m.memory[0x01FE], 0x02);
  CpuStep(&machine_state);
  EXPECT_EQ(m.pc, 0x1003);
  EXPECT_EQ(m.s, 0xFF);
}

TEST_F(CpuTest, JmpIndirectCarriesIntoThePointersHighByte) {
  Poke(0x1000, {0x6C, 0xFF, 0x12});  // JMP ($12FF)
  m.memory[0x12FF] = 0x34;
  m.memory[0x1300] = 0x12;
  m.memory[0x1200] = 0x56;  // where a page-wrapping pointer would read
  StepAt(0x1000);
  // A pointer that wrapped within its page would take its high byte from $1200 and land on $5634.
  EXPECT_EQ(m.pc, 0x1234);

  Poke(0x1000, {0x4C, 0x78, 0x56});  // JMP $5678
  StepAt(0x1000);
  EXPECT_EQ(m.pc, 0x5678);
}

TEST_F(CpuTest, BrkJumpsToZeroAndTouchesNothingElse) {
  Poke(0x1234, {0x00, 0xEA});
  m.s = 0xF0;
  m.p = 0x5A;
  m.a = 1;
  std::vector<uint8_t> stack(m.memory + 0x0100, m.memory + 0x0200);
  StepAt(0x1234);
  EXPECT_EQ(m.pc, 0x0000);
  EXPECT_EQ(m.s, 0xF0);
  EXPECT_EQ(m.p, 0x5A);
  EXPECT_EQ(std::vector<uint8_t>(m.memory + 0x0100, m.memory + 0x0200), stack);
}

TEST_F(CpuTest, RtiReturnsLikeRtsAndLeavesTheStatusAlone) {
  Poke(0x1000, {0x40});  // RTI
  // The pulled address is $1233 and, as with RTS, one is added. A hardware RTI would pull P first
  // and jump to the address unchanged; here S moves by two bytes only.
  m.memory[0x01FE] = 0x33;
  m.memory[0x01FF] = 0x12;
  m.s = 0xFD;
  m.p = 0xC3;
  StepAt(0x1000);
  EXPECT_EQ(m.pc, 0x1234);
  EXPECT_EQ(m.p, 0xC3);
  EXPECT_EQ(m.s, 0xFF);
}

TEST_F(CpuTest, PhpPushesPAsItIsAndPlpTakesAllEightBits) {
  Poke(0x1000, {0x08, 0xA9, 0xFF, 0x48, 0x28, 0x08});  // PHP; LDA #$FF; PHA; PLP; PHP
  m.s = 0xFF;
  m.p = 0x00;
  m.pc = 0x1000;
  CpuStep(&machine_state);
  EXPECT_EQ(m.memory[0x01FF], 0x00) << "no break or unused bit is added";
  // LDA, PHA and PLP: $FF goes to $01FE and comes back into P, leaving S at $FE, where the final
  // PHP will write.
  for (int i = 0; i < 3; i++) CpuStep(&machine_state);
  EXPECT_EQ(m.p, 0xFF);
  EXPECT_EQ(m.s, 0xFE);
  // Cleared so that the $FF found afterwards can only have come from the second PHP.
  m.memory[0x01FE] = 0x00;  // PHA left $FF there
  CpuStep(&machine_state);
  EXPECT_EQ(m.memory[0x01FE], 0xFF);
  EXPECT_EQ(m.s, 0xFD);
}

TEST_F(CpuTest, EveryUndefinedOpcodeIsAOneByteNoOperation) {
  for (int op = 0; op < 256; op++) {
    if (DocumentedOpcodes().count(op)) continue;
    SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << op);
    fixture::BareMachine();
    // Operand bytes that would change memory or the chip if they were used.
    Poke(0x1000, {(uint8_t)op, 0x04, 0xD4});
    // Bait for opcodes that might act on their operand: $04 names this page-zero byte, $0004/$0005
    // form a pointer to $2010, and $04 $D4 read as an address is a chip register.
    m.memory[0x0004] = 0x10;
    m.memory[0x0005] = 0x20;
    // Every register gets a different value, so a transfer between any two of them would be
    // noticed.
    m.a = 0x12;
    m.x = 0x34;
    m.y = 0x56;
    m.p = 0xC3;
    m.s = 0xF0;
    // Taken after all the pokes, so the comparison of the full 64 KB after the step shows only
    // what the opcode itself changed.
    std::vector<uint8_t> memory(m.memory, m.memory + 65536);
    uint8_t registers[25];
    std::memcpy(registers, sid_state.registers, sizeof registers);
    StepAt(0x1000);
    EXPECT_EQ(m.pc, 0x1001);
    EXPECT_EQ(m.a, 0x12);
    EXPECT_EQ(m.x, 0x34);
    EXPECT_EQ(m.y, 0x56);
    EXPECT_EQ(m.p, 0xC3);
    EXPECT_EQ(m.s, 0xF0);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), m.memory));
    EXPECT_EQ(std::memcmp(registers, sid_state.registers, sizeof registers), 0);
  }
}

TEST_F(CpuTest, TheTwoBytesAfterUndefined0CRunAsInstructions) {
  Poke(0x1000, {0x0C, 0xE8, 0xE8});  // $0C (absolute-mode entry, still one byte); INX; INX
  m.pc = 0x1000;
  CpuStep(&machine_state);
  EXPECT_EQ(m.pc, 0x1001);
  CpuStep(&machine_state);
  CpuStep(&machine_state);
  // X starts at 0 and both INX ran. Had $0C skipped an operand as its table mode suggests, neither
  // would have been executed as the next instruction.
  EXPECT_EQ(m.x, 2);
  EXPECT_EQ(m.pc, 0x1003);
}

}  // namespace
