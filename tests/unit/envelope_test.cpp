// The linear envelope: attack to the peak, decay to the sustain level,
// sustain following a changed nibble, release to the floor of 0x40000, and
// the rate nibbles each phase takes its step from.
#include <gtest/gtest.h>

#include "sid_probe.h"

namespace {

const int32_t Peak = 0xFFFFFF;
const int32_t Floor = 0x40000;

class EnvelopeTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::BareMachine(); }

  static void Samples(uint32_t count) {
    std::vector<int16_t> out(count);
    SidRender(&sid_state, out.data(), count);
  }
  static const SidVoice &Voice(int v) { return sid_state.voices[v]; }
};

TEST_F(EnvelopeTest, AFreshChipRisesToThePeakAndDecaysToSustainZero) {
  struct Checkpoint {
    uint32_t after;  // samples since the reset
    int32_t level;
    EnvelopeState state;
  } checkpoints[] = {
      {1, 168868, EnvelopeAttack},
      {99, 99 * 168868, EnvelopeAttack},
      {100, Peak, EnvelopeDecay},  // 100 x 168868 passes the peak and is held there
      {101, Peak - 42660, EnvelopeDecay},
      {493, Peak - 393 * 42660, EnvelopeDecay},
      {494, 0, EnvelopeSustain},   // the step overshoots and lands on the sustain level
      {2000, 0, EnvelopeSustain},
  };
  uint32_t done = 0;
  for (const Checkpoint &c : checkpoints) {
    Samples(c.after - done);
    done = c.after;
    for (int v = 0; v < 3; v++) {
      SCOPED_TRACE(testing::Message() << "voice " << v << " after " << c.after);
      EXPECT_EQ(Voice(v).envelope, c.level);
      EXPECT_EQ(Voice(v).envelope_state, c.state);
    }
  }
}

TEST_F(EnvelopeTest, AttackTakesThePublishedNumberOfSamplesForEveryRate) {
  const uint32_t samples_to_peak[16] = {100,   354,   696,   1049,  1645,   2429,   2948,   3455,
                                        4328,  10783, 21565, 34522, 43130, 129056, 215093, 342393};
  for (int rate = 0; rate < 16; rate++) {
    SCOPED_TRACE(rate);
    fixture::BareMachine();
    SidWriteRegister(&sid_state, 5, (uint8_t)(rate << 4 | 0x0F));  // the decay nibble must not count
    Samples(samples_to_peak[rate] - 1);
    EXPECT_EQ(Voice(0).envelope_state, EnvelopeAttack);
    EXPECT_LT(Voice(0).envelope, Peak);
    Samples(1);
    EXPECT_EQ(Voice(0).envelope_state, EnvelopeDecay);
    EXPECT_EQ(Voice(0).envelope, Peak);
  }
}

TEST_F(EnvelopeTest, DecayTakesThePublishedNumberOfSamplesForEveryRate) {
  const uint32_t samples_to_zero[16] = {394,   1085,  2136,   3220,   5051,   7457,   9050,    10606,
                                        13284, 33092, 66314, 106185, 132105, 399458, 671089, 1048576};
  for (int rate = 0; rate < 16; rate++) {
    SCOPED_TRACE(rate);
    fixture::BareMachine();
    SidWriteRegister(&sid_state, 12, (uint8_t)(0xF0 | rate));  // voice 2; the attack nibble must not count
    SidWriteRegister(&sid_state, 13, 0x0F);                     // sustain 0; release nibble must not count
    sid_state.voices[1].envelope = Peak;
    sid_state.voices[1].envelope_state = EnvelopeDecay;
    Samples(samples_to_zero[rate] - 1);
    EXPECT_EQ(Voice(1).envelope_state, EnvelopeDecay);
    EXPECT_GT(Voice(1).envelope, 0);
    Samples(1);
    EXPECT_EQ(Voice(1).envelope_state, EnvelopeSustain);
    EXPECT_EQ(Voice(1).envelope, 0);
  }
}

TEST_F(EnvelopeTest, ReleaseFallsAtItsOwnRateToTheFloorAndStays) {
  SidWriteRegister(&sid_state, 19, 0x00);  // voice 3: attack and decay rate 0
  SidWriteRegister(&sid_state, 20, 0xF9);  // sustain 15, release rate 9: 507 per sample
  sid_state.voices[2].envelope = 0x100000;
  SidWriteRegister(&sid_state, 18, 0x40);  // gate off
  Samples(1);
  EXPECT_EQ(Voice(2).envelope, 0x100000 - 507);
  // (0x100000 - 0x40000) / 507 = 1551.1: above the floor for 1551 samples.
  Samples(1550);
  EXPECT_EQ(Voice(2).envelope, 0x100000 - 1551 * 507);
  Samples(1);
  EXPECT_EQ(Voice(2).envelope, Floor);
  Samples(5000);
  EXPECT_EQ(Voice(2).envelope, Floor);
  EXPECT_EQ(Voice(2).envelope_state, EnvelopeRelease);
}

TEST_F(EnvelopeTest, ReleasingFromBelowTheFloorRaisesTheLevelToIt) {
  for (int v = 0; v < 3; v++) SidWriteRegister(&sid_state, (uint8_t)(7 * v + 4), 0x00);  // gate off at level 0
  Samples(1);
  for (int v = 0; v < 3; v++) {
    EXPECT_EQ(Voice(v).envelope, Floor);
    EXPECT_EQ(Voice(v).envelope_state, EnvelopeRelease);
  }
}

TEST_F(EnvelopeTest, SustainNibbleFifteenHoldsBelowThePeak) {
  SidWriteRegister(&sid_state, 6, 0xF0);
  Samples(200);  // the peak at 100, then 25 decay samples down to 0xF00000
  EXPECT_EQ(Voice(0).envelope, 0xF00000);
  EXPECT_EQ(Voice(0).envelope_state, EnvelopeSustain);
}

TEST_F(EnvelopeTest, RaisingTheSustainNibbleJumpsUpToItInTwoSamples) {
  probe::HoldLevel(0, 4);
  Samples(10);
  ASSERT_EQ(Voice(0).envelope, 0x400000);
  SidWriteRegister(&sid_state, 6, 0x80);
  Samples(1);
  EXPECT_EQ(Voice(0).envelope_state, EnvelopeDecay);
  EXPECT_EQ(Voice(0).envelope, 0x400000);
  Samples(1);
  EXPECT_EQ(Voice(0).envelope_state, EnvelopeSustain);
  EXPECT_EQ(Voice(0).envelope, 0x800000);
}

TEST_F(EnvelopeTest, LoweringTheSustainNibbleDecaysToItAtTheDecayRate) {
  probe::HoldLevel(0, 4);
  SidWriteRegister(&sid_state, 5, 0x00);  // decay rate 0: 42660 per sample
  SidWriteRegister(&sid_state, 6, 0x20);
  Samples(1);  // sustain sees the new level and turns to decay
  EXPECT_EQ(Voice(0).envelope_state, EnvelopeDecay);
  // 0x200000 / 42660 = 49.2: the 50th decay step lands on 0x200000.
  Samples(49);
  EXPECT_EQ(Voice(0).envelope, 0x400000 - 49 * 42660);
  Samples(1);
  EXPECT_EQ(Voice(0).envelope, 0x200000);
  EXPECT_EQ(Voice(0).envelope_state, EnvelopeSustain);
}

TEST_F(EnvelopeTest, GateChangesContinueFromTheLevelReached) {
  struct Case {
    const char *what;
    EnvelopeState state;
    int32_t level;
    uint8_t control;
    int32_t level_after_one_sample;
  } cases[] = {
      {"gate on in release attacks from the level", EnvelopeRelease, 0x500000, 0x41, 0x500000 + 24125},
      {"gate on at the floor attacks from the floor", EnvelopeRelease, Floor, 0x41, Floor + 24125},
      {"gate off in attack releases from the level", EnvelopeAttack, 0x600000, 0x40, 0x600000 - 1263},
      {"gate off in decay releases from the level", EnvelopeDecay, 0xA00000, 0x40, 0xA00000 - 1263},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    SidWriteRegister(&sid_state, 5, 0x29);  // attack rate 2 (24125), decay rate 9 (507)
    SidWriteRegister(&sid_state, 6, 0x08);  // sustain 0, release rate 8 (1263)
    sid_state.voices[0].envelope_state = c.state;
    sid_state.voices[0].envelope = c.level;
    SidWriteRegister(&sid_state, 4, c.control);
    Samples(1);
    EXPECT_EQ(Voice(0).envelope, c.level_after_one_sample);
  }
}

TEST_F(EnvelopeTest, ADecayStepLargerThanTheRemainderLandsOnTheSustainLevel) {
  SidWriteRegister(&sid_state, 6, 0x70);  // sustain 0x700000
  sid_state.voices[0].envelope = 0x700000 + 1000;
  sid_state.voices[0].envelope_state = EnvelopeDecay;
  Samples(1);
  EXPECT_EQ(Voice(0).envelope, 0x700000);
  EXPECT_EQ(Voice(0).envelope_state, EnvelopeSustain);
}

TEST_F(EnvelopeTest, LandingExactlyOnAThresholdSwitchesState) {
  struct Case {
    const char *what;
    EnvelopeState state;
    int32_t level;
    EnvelopeState next;
    int32_t level_after;
  } cases[] = {
      {"attack reaching the peak exactly", EnvelopeAttack, Peak - 168868, EnvelopeDecay, Peak},
      {"decay reaching the sustain level exactly", EnvelopeDecay, 0x300000 + 42660, EnvelopeSustain, 0x300000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    SidWriteRegister(&sid_state, 6, 0x30);  // sustain 0x300000; rates 0
    sid_state.voices[0].envelope_state = c.state;
    sid_state.voices[0].envelope = c.level;
    Samples(1);
    EXPECT_EQ(Voice(0).envelope, c.level_after);
    EXPECT_EQ(Voice(0).envelope_state, c.next);
  }
}

TEST_F(EnvelopeTest, VoiceThreeKeepsSteppingWhileMuted) {
  SidWriteRegister(&sid_state, 24, 0x8F);  // voice 3 off
  Samples(10);
  EXPECT_EQ(Voice(2).envelope, 10 * 168868);
}

}  // namespace
