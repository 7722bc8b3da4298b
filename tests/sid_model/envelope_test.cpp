// The envelope generator against the chip's rules: the rate periods, the
// exponential steps of decay and release down to silence, sustain by
// equality and the delay of a period shortened below the counter.
#include <gtest/gtest.h>

#include "chip_fixture.h"

namespace {

// The decay and release steps per level, written from the rule: one
// envelope clock per level above 93, then 2, 4, 8, 16, 30.
uint32_t ClocksPerLevel(uint32_t level) {
  if (level > 93) return 1;
  if (level > 54) return 2;
  if (level > 26) return 4;
  if (level > 14) return 8;
  if (level > 6) return 16;
  return 30;
}

// Cycles until the third voice's level (ENV3) first reads `target`, in steps.
uint64_t CyclesUntilLevel(SidModel *c, uint8_t target, uint64_t limit) {
  uint64_t cycles = 0;
  while (SidModelRead(c, 0x1C) != target && cycles < limit) {
    SidModelClock(c, SidModelStepCycles);
    cycles += SidModelStepCycles;
  }
  return cycles;
}

const uint16_t kPeriods[16] = {9, 32, 63, 95, 149, 220, 267, 313, 392, 977, 1954, 3126, 3907, 11720, 19532, 31251};

TEST(SidModelEnvelope, AttackTakesTheRatePeriodPerLevel) {
  for (uint8_t rate : {0, 3, 8, 11}) {
    SCOPED_TRACE(rate);
    auto c = chip::Make(SidModel6581);
    chip::WriteVoice(c.get(), 2, {0, 0, 0x21, (uint8_t)(rate << 4), 0xF0});
    const uint64_t cycles = CyclesUntilLevel(c.get(), 0xFF, 40000000);
    const double expected = 255.0 * kPeriods[rate];
    EXPECT_NEAR((double)cycles, expected, kPeriods[rate] + SidModelStepCycles);
  }
}

TEST(SidModelEnvelope, ReleaseFallsExponentiallyToSilence) {
  for (uint8_t rate : {0, 4, 9}) {
    SCOPED_TRACE(rate);
    auto c = chip::Make(SidModel8580);
    chip::WriteVoice(c.get(), 2, {0, 0, 0x21, 0x00, (uint8_t)(0xF0 | rate)});
    CyclesUntilLevel(c.get(), 0xFF, 100000);
    SidModelWrite(c.get(), 0x12, 0x20);  // gate off
    uint64_t expected = 0;
    for (uint32_t level = 255; level >= 1; level--) {
      expected += (uint64_t)ClocksPerLevel(level) * kPeriods[rate];
      if (level == 128 || level == 16 || level == 1) {
        const uint8_t reached = (uint8_t)(level - 1);
        const uint64_t cycles = CyclesUntilLevel(c.get(), reached, 100000000);
        // Each level's time from the previous checkpoint: within a clock.
        EXPECT_NEAR((double)cycles, (double)expected, 31.0 * kPeriods[rate]) << "level " << level - 1;
        expected = 0;
      }
    }
    // Silent, and it stays so.
    SidModelClock(c.get(), 200000);
    EXPECT_EQ(SidModelRead(c.get(), 0x1C), 0);
  }
}

TEST(SidModelEnvelope, ReleaseIsFourteenDecibelsDownAQuarterSecondAfterGateOff) {
  // Rate 9 (977 cycles a clock): 162 clocks to level 93, then two a level
  // to 54 and four a level: level 51 at 250 ms, where a straight line
  // from 255 to 0 in the same 1.1 s would still be at -2.3 dB.
  auto c = chip::Make(SidModel6581);
  chip::WriteVoice(c.get(), 2, {0, 0, 0x21, 0x00, 0xF9});
  CyclesUntilLevel(c.get(), 0xFF, 100000);
  SidModelWrite(c.get(), 0x12, 0x20);
  SidModelClock(c.get(), SidModelPalClock / 4);
  EXPECT_NEAR(chip::Db(SidModelRead(c.get(), 0x1C) / 255.0), -14.0, 0.6);
}

TEST(SidModelEnvelope, DecayStopsAtTheSustainLevelAndRaisingItLetsItFall) {
  auto c = chip::Make(SidModel6581);
  chip::WriteVoice(c.get(), 2, {0, 0, 0x21, 0x00, 0x80});
  CyclesUntilLevel(c.get(), 0x88, 1000000);
  SidModelClock(c.get(), 200000);
  EXPECT_EQ(SidModelRead(c.get(), 0x1C), 0x88);
  // Sustain is compared for equality: raised above the level, it is never met.
  SidModelWrite(c.get(), 0x14, 0xC0);
  SidModelClock(c.get(), 400000);
  EXPECT_EQ(SidModelRead(c.get(), 0x1C), 0);
}

TEST(SidModelEnvelope, AShorterPeriodBelowTheCounterWaitsForItToWrap) {
  auto c = chip::Make(SidModel6581);
  // Attack at rate 15: the counter runs towards 31251.
  chip::WriteVoice(c.get(), 2, {0, 0, 0x21, 0xF0, 0xF0});
  SidModelClock(c.get(), 20000);
  EXPECT_EQ(SidModelRead(c.get(), 0x1C), 0);
  SidModelWrite(c.get(), 0x13, 0x00);  // rate 0 (9 cycles): the counter is past it
  // The counter first runs to 0x7FFF: the next clock comes about 12,800 cycles later.
  const uint64_t cycles = CyclesUntilLevel(c.get(), 1, 100000);
  EXPECT_NEAR((double)cycles, 32768.0 - 20000.0, 64.0);
}

}  // namespace
