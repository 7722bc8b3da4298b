// The staged render against the per-sample oracle: the same samples and the
// same chip state after every call, on random chip states and register
// files, over several calls of random lengths with register writes between
// them; and the samples never depend on where the calls are split.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "random_chip.h"
#include "sid_oracle.h"
#include "sid_probe.h"

namespace {

struct Draw {
  std::mt19937 &rng;
  uint32_t operator()(uint32_t bound) { return (uint32_t)(rng() % bound); }
};

// Field by field, so a failure names what differs.
::testing::AssertionResult SameChip(const SidState &a, const SidState &b) {
  for (int v = 0; v < 3; v++) {
    const SidVoice &x = a.voices[v], &y = b.voices[v];
    if (x.phase != y.phase || x.envelope != y.envelope || x.envelope_state != y.envelope_state ||
        x.noise_clock != y.noise_clock || x.noise_shift != y.noise_shift ||
        x.noise_output != y.noise_output) {
      return ::testing::AssertionFailure()
             << "voice " << v + 1 << ": phase " << x.phase << "/" << y.phase << ", envelope "
             << x.envelope << "/" << y.envelope << " state " << (int)x.envelope_state << "/"
             << (int)y.envelope_state << ", noise clock " << x.noise_clock << "/" << y.noise_clock
             << " shift " << x.noise_shift << "/" << y.noise_shift << " output "
             << (int)x.noise_output << "/" << (int)y.noise_output;
    }
  }
  if (a.highpass != b.highpass || a.bandpass != b.bandpass || a.lowpass != b.lowpass) {
    return ::testing::AssertionFailure() << "filter state differs";
  }
  if (std::memcmp(&a, &b, sizeof a) != 0) return ::testing::AssertionFailure() << "latched fields differ";
  return ::testing::AssertionSuccess();
}

// The index of the first sample that differs, or -1.
long FirstDifference(const std::vector<int16_t> &a, const std::vector<int16_t> &b) {
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] != b[i]) return (long)i;
  }
  return -1;
}

class StagedRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::BareMachine(); }
};

// A chip state, then calls with writes between them; both renders must agree
// on every sample and every field after every call.
TEST_F(StagedRenderTest, MatchesThePerSampleOracleOnRandomChips) {
  std::mt19937 rng(20261218);
  Draw next{rng};
  const int kChips = 3000, kCalls = 4;
  for (int chip = 0; chip < kChips; chip++) {
    uint32_t length = oracle::RandomCallLength(next);
    oracle::RandomChip(sid_state, next, length);
    SidState expected;
    for (int call = 0; call < kCalls; call++) {
      std::memcpy(&expected, &sid_state, sizeof expected);
      const SidState before = expected;
      std::vector<int16_t> fast(length), slow(length);
      SidRender(&sid_state, fast.data(), length);
      oracle::SidRender(expected, slow.data(), length);
      const long at = FirstDifference(fast, slow);
      ASSERT_EQ(at, -1) << "chip " << chip << " call " << call << " of " << length
                        << " samples: sample " << at << " is " << fast[at] << ", not " << slow[at]
                        << "; CONTROL " << (int)before.registers[4] << " " << (int)before.registers[11]
                        << " " << (int)before.registers[18];
      ASSERT_TRUE(SameChip(sid_state, expected)) << "chip " << chip << " call " << call;
      oracle::RandomWrites(sid_state, next);
      length = oracle::RandomCallLength(next);
    }
  }
}

// The engine and the compatible machine call it at any sample position:
// a call cut in pieces, of one sample and up, gives the samples and the
// state of the oracle's whole call.
TEST_F(StagedRenderTest, SamplesDoNotDependOnWhereTheCallsAreSplit) {
  std::mt19937 rng(882);
  Draw next{rng};
  for (int chip = 0; chip < 1000; chip++) {
    const uint32_t length = oracle::RandomCallLength(next) + 1;
    oracle::RandomChip(sid_state, next, length);
    SidState whole_state;
    std::memcpy(&whole_state, &sid_state, sizeof whole_state);
    std::vector<int16_t> whole(length), split(length);
    oracle::SidRender(whole_state, whole.data(), length);

    for (uint32_t done = 0; done < length;) {
      const uint32_t piece = 1 + next(next(2) ? 9 : length - done);
      const uint32_t n = piece < length - done ? piece : length - done;
      SidRender(&sid_state, split.data() + done, n);
      done += n;
    }
    ASSERT_EQ(FirstDifference(whole, split), -1) << "chip " << chip;
    ASSERT_TRUE(SameChip(sid_state, whole_state)) << "chip " << chip;
  }
}

// The clocks a voice that does not sound noise still takes, applied at
// once, against one clock per change of phase >> 23 (sid_probe's rules),
// at frequencies below, at and above one change per sample.
TEST_F(StagedRenderTest, SkippedNoiseClocksAsManyTimesAsThePhaseChanges) {
  const uint16_t freqs[] = {1, 0x100, 0x2000, 23366, 23367, 23368, 0xFFFF};
  for (uint16_t freq : freqs) {
    for (uint32_t length : {1u, 127u, 128u, 129u, 5000u}) {
      SCOPED_TRACE(testing::Message() << "FREQ " << freq << ", " << length << " samples");
      fixture::BareMachine();
      probe::Voice setup[3] = {{freq, 0, probe::Pulse}, {}, {}};
      probe::WriteVoice(0, setup[0]);
      sid_state.voices[0].phase = 0x07FFFFF;  // one below a clock
      probe::RefChip ref(setup);
      ref.voices[0].phase = 0x07FFFFF;
      for (uint32_t i = 0; i < length; i++) ref.Step();
      probe::Render(length);
      EXPECT_EQ(sid_state.voices[0].noise_shift, ref.voices[0].noise_shift);
      EXPECT_EQ(sid_state.voices[0].noise_clock, ref.voices[0].noise_clock);
    }
  }
}

}  // namespace
