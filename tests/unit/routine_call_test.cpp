// CpuCallRoutine: the clean register state each call starts from, the
// two zero bytes that make the routine's final return land on $0001, the
// end on $0000 (BRK, or code that runs into empty memory), and the bound
// on the instructions one call may run.
#include <gtest/gtest.h>

#include "psid_fixture.h"

namespace {

using fixture::Poke;
MachineState &m = machine_state;

class RoutineCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::BareMachine();
    // Left over from an earlier call: the next call must not see any of it.
    m.a = 0x11;
    m.x = 0x22;
    m.y = 0x33;
    m.p = 0xFF;
    m.s = 0x40;
  }
};

TEST_F(RoutineCallTest, AddressesZeroAndOneRunNothingButStillSetUpTheCall) {
  for (uint16_t address : {0x0000, 0x0001}) {
    SCOPED_TRACE(address);
    SetUp();
    Poke(0x0000, {0xE6, 0x30, 0x60});  // INC $30; RTS  (must not run)
    m.memory[0x01FE] = 0xAA;
    m.memory[0x01FF] = 0xAA;
    CpuCallRoutine(&machine_state, address, 0x07);
    EXPECT_EQ(m.memory[0x30], 0);
    EXPECT_EQ(m.pc, address);
    EXPECT_EQ(m.a, 0x07);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.p, 0);
    EXPECT_EQ(m.s, 0xFD);
    EXPECT_EQ(m.memory[0x01FE], 0);
    EXPECT_EQ(m.memory[0x01FF], 0);
  }
}

TEST_F(RoutineCallTest, ASingleRtsReturnsThroughThePushedZeros) {
  Poke(0x1000, {0x60});  // RTS
  CpuCallRoutine(&machine_state, 0x1000, 0);
  EXPECT_EQ(m.pc, 0x0001);
  EXPECT_EQ(m.s, 0xFF);
}

TEST_F(RoutineCallTest, TheRoutineStartsWithTheValueInAAndEverythingElseClear) {
  Poke(0x1000, {
      0x85, 0x10,  // STA $10
      0x86, 0x11,  // STX $11
      0x84, 0x12,  // STY $12
      0x08,        // PHP
      0x68,        // PLA
      0x85, 0x13,  // STA $13
      0xBA,        // TSX
      0x86, 0x14,  // STX $14
      0x60,        // RTS
  });
  for (uint16_t a = 0x10; a <= 0x14; a++) m.memory[a] = 0xEE;
  CpuCallRoutine(&machine_state, 0x1000, 3);
  EXPECT_EQ(m.memory[0x10], 3);
  EXPECT_EQ(m.memory[0x11], 0);
  EXPECT_EQ(m.memory[0x12], 0);
  EXPECT_EQ(m.memory[0x13], 0) << "P starts at 0";
  EXPECT_EQ(m.memory[0x14], 0xFD) << "two bytes pushed below $FF";
  EXPECT_EQ(m.pc, 0x0001);
}

TEST_F(RoutineCallTest, RtiEndsTheCallLikeRtsAndKeepsTheRoutinesStatus) {
  Poke(0x1000, {0x38, 0xF8, 0x40});  // SEC; SED; RTI
  CpuCallRoutine(&machine_state, 0x1000, 0);
  EXPECT_EQ(m.pc, 0x0001);
  EXPECT_EQ(m.s, 0xFF);
  EXPECT_EQ(m.p, FlagC | FlagD);
}

TEST_F(RoutineCallTest, ExtraPullsStopAtTheTopAndTheReturnStillEndsTheCall) {
  Poke(0x1000, {0x68, 0x68, 0x68, 0x40});  // PLA; PLA; PLA; RTI
  CpuCallRoutine(&machine_state, 0x1000, 0x55);
  EXPECT_EQ(m.pc, 0x0001);
  EXPECT_EQ(m.s, 0xFF);
  EXPECT_EQ(m.a, 0x00);
}

TEST_F(RoutineCallTest, NestedSubroutinesRunAndOnlyTheOuterReturnEndsTheCall) {
  Poke(0x1000, {
      0x20, 0x00, 0x11,  // JSR $1100
      0xE6, 0x20,        // INC $20
      0x60,              // RTS
  });
  Poke(0x1100, {
      0x20, 0x00, 0x12,  // JSR $1200
      0xE6, 0x21,        // INC $21
      0x60,              // RTS
  });
  Poke(0x1200, {
      0xE6, 0x22,  // INC $22
      0x60,        // RTS
  });
  CpuCallRoutine(&machine_state, 0x1000, 0);
  EXPECT_EQ(m.memory[0x20], 1);
  EXPECT_EQ(m.memory[0x21], 1);
  EXPECT_EQ(m.memory[0x22], 1);
  EXPECT_EQ(m.pc, 0x0001);
  EXPECT_EQ(m.s, 0xFF);
}

TEST_F(RoutineCallTest, RunningIntoEmptyMemoryMeetsBrkAndEndsTheCall) {
  Poke(0x1000, {
      0xE6, 0x20,        // INC $20
      0x4C, 0x00, 0xE0,  // JMP $E000  (zero bytes: BRK)
  });
  CpuCallRoutine(&machine_state, 0x1000, 0);
  EXPECT_EQ(m.memory[0x20], 1);
  EXPECT_EQ(m.pc, 0x0000);
  EXPECT_EQ(m.s, 0xFD) << "BRK pulls nothing";
}

TEST_F(RoutineCallTest, AJumpToOneEndsTheCallToo) {
  Poke(0x1000, {0x4C, 0x01, 0x00});  // JMP $0001
  Poke(0x0001, {0xE6, 0x30});        // INC $30  (must not run)
  CpuCallRoutine(&machine_state, 0x1000, 0);
  EXPECT_EQ(m.pc, 0x0001);
  EXPECT_EQ(m.memory[0x30], 0);
}

TEST_F(RoutineCallTest, AnEndlessLoopIsCutOffAfterExactlyTheInstructionLimit) {
  // Two counters: $20 counts every pass, $21 every 256th.
  Poke(0x1000, {
      0xE6, 0x20,        // $1000 INC $20
      0xD0, 0xFC,        // $1002 BNE $1000
      0xE6, 0x21,        // $1004 INC $21
      0x4C, 0x00, 0x10,  // $1006 JMP $1000
  });
  // The same program, stepped by hand for the same number of instructions.
  uint16_t pc = 0x1000;
  uint8_t low = 0, high = 0;
  for (uint32_t i = 0; i < CpuCallInstructionLimit; i++) {
    switch (pc) {
      case 0x1000: low++; pc = 0x1002; break;
      case 0x1002: pc = low != 0 ? 0x1000 : 0x1004; break;
      case 0x1004: high++; pc = 0x1006; break;
      default: pc = 0x1000; break;
    }
  }
  CpuCallRoutine(&machine_state, 0x1000, 0);
  EXPECT_EQ(m.pc, pc);
  EXPECT_EQ(m.memory[0x20], low);
  EXPECT_EQ(m.memory[0x21], high);

  // The machine is usable again at once.
  Poke(0x2000, {0x60});  // RTS
  CpuCallRoutine(&machine_state, 0x2000, 0);
  EXPECT_EQ(m.pc, 0x0001);
}

TEST_F(RoutineCallTest, AnInitOfOverAMillionInstructionsStillReturns) {
  // Clears $2000-$BFFF with STA ($FB),Y, as unpacking init routines do:
  // about 124,000 instructions a pass, ten passes.
  Poke(0x1000, {
      0xA9, 0x0A,        // $1000 LDA #$0A
      0x85, 0x30,        // $1002 STA $30     passes left
      0xA9, 0x00,        // $1004 LDA #$00    outer: start at $2000
      0x85, 0xFB,        // $1006 STA $FB
      0xA9, 0x20,        // $1008 LDA #$20
      0x85, 0xFC,        // $100A STA $FC
      0xA0, 0x00,        // $100C LDY #$00
      0xA9, 0x00,        // $100E LDA #$00
      0x91, 0xFB,        // $1010 STA ($FB),Y
      0xC8,              // $1012 INY
      0xD0, 0xFB,        // $1013 BNE $1010
      0xE6, 0xFC,        // $1015 INC $FC
      0xA5, 0xFC,        // $1017 LDA $FC
      0xC9, 0xC0,        // $1019 CMP #$C0
      0xD0, 0xF1,        // $101B BNE $100E
      0xC6, 0x30,        // $101D DEC $30
      0xD0, 0xE3,        // $101F BNE $1004
      0xE6, 0x31,        // $1021 INC $31    done
      0x60,              // $1023 RTS
  });
  m.memory[0x2000] = m.memory[0xBFFF] = 0x77;
  m.memory[0xC000] = 0x77;
  CpuCallRoutine(&machine_state, 0x1000, 0);
  EXPECT_EQ(m.pc, 0x0001);
  EXPECT_EQ(m.memory[0x31], 1);
  EXPECT_EQ(m.memory[0x2000], 0);
  EXPECT_EQ(m.memory[0xBFFF], 0);
  EXPECT_EQ(m.memory[0xC000], 0x77);
}

}  // namespace
