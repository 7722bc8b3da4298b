// Pattern events and instrument fields that song writers may use but the
// shipped songs do not, on a small song put into memory beside the tune:
// TIE holds a note without a new attack, REST closes the gate and, once the
// release has run, stops the oscillator, and a rising cutoff sweep stops at
// its end value.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"
#include "tune_fixture.h"

namespace {

constexpr uint16_t kSong = 0x4000;
constexpr uint16_t kLeadOrder = 0x4010;
constexpr uint16_t kQuietOrder = 0x4020;
constexpr uint16_t kLeadPattern = 0x4030;
constexpr uint16_t kQuietPattern = 0x4040;

void Put(uint16_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) machine_state.memory[at++] = b;
}

// Song 1's entry in the song table now names a record with speed 1, and
// instrument 0 takes over the filter with a rising sweep: a song start with
// the song data changed between the reset and init.
void StartTestSong() {
  ASSERT_TRUE(PlayerLoad(builtin_tune, builtin_tune_size));
  ResetMachine(&test_engine);
  const tune::Directory dir = tune::ReadDirectory();
  Put(dir.songs, {kSong & 0xFF, kSong >> 8});
  Put(kSong, {1, 15, 0x00, 0x00, 0x00, 0,                        // speed 1, volume 15, filter off
              kLeadOrder & 0xFF, kLeadOrder >> 8, kQuietOrder & 0xFF, kQuietOrder >> 8,
              kQuietOrder & 0xFF, kQuietOrder >> 8});
  Put(kLeadOrder, {kLeadPattern & 0xFF, kLeadPattern >> 8, 0xFF, 0x00, kLeadOrder & 0xFF, kLeadOrder >> 8});
  Put(kQuietOrder, {kQuietPattern & 0xFF, kQuietPattern >> 8, 0xFF, 0x00, kQuietOrder & 0xFF, kQuietOrder >> 8});
  Put(kLeadPattern, {0xA0,          // INS + 0
                     0x7F + 4,      // DUR + 4
                     48,            // c4: frames 0-3
                     0x61,          // TIE: frames 4-7
                     0x7F + 32,     // DUR + 32
                     0x60,          // REST: frames 8-39
                     0x60,          // REST: frames 40-71
                     0xFF});
  Put(kQuietPattern, {0x7F + 32, 0x60, 0xFF});
  // cutoff $08 rising by 40/32 of FC HI a frame up to $10; RES 15, voice 1, low-pass
  Put(dir.instruments + 8, {0x08, 40, 0x10, 0xF1, 0x10});
  CpuCallRoutine(&machine_state, tune_info.init_address, 0);
}

uint32_t Freq(int voice) { return sid_state.registers[7 * voice] | (sid_state.registers[7 * voice + 1] << 8); }

TEST(TuneDriver, TieHoldsRestReleasesAndSilencesAndARisingCutoffStopsAtItsEnd) {
  StartTestSong();
  const tune::Directory dir = tune::ReadDirectory();
  const uint32_t c4 = tune::Byte(dir.freq_lo + 48) | (tune::Byte(dir.freq_hi + 48) << 8);
  std::vector<uint8_t> cutoffs;
  int16_t block[FrameSamples];
  for (uint32_t frame = 0; frame < 72; frame++) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    CpuCallRoutine(&machine_state, tune_info.play_address, 0);
    const uint8_t control = sid_state.registers[4];
    const uint8_t state = sid_state.voices[0].envelope_state;
    cutoffs.push_back(sid_state.registers[22]);
    if (frame == 0) {
      EXPECT_EQ(control, 0x41);
      EXPECT_EQ(state, EnvelopeAttack);
      EXPECT_EQ(Freq(0), c4);
    } else if (frame < 8) {
      EXPECT_EQ(control, 0x41) << "the gate stays open through the tie";
      EXPECT_NE(state, EnvelopeAttack) << "a tie must not start a new attack";
      EXPECT_EQ(Freq(0), c4);
    } else {
      EXPECT_EQ(control, 0x40);
      EXPECT_EQ(state, EnvelopeRelease);
      // Frame 8 is the first with the gate closed.
      if (frame < 8 + 40) {
        EXPECT_NE(Freq(0), 0u) << "the release is still sounding";
      } else {
        EXPECT_EQ(Freq(0), 0u) << "after its release the voice's oscillator stops";
      }
    }
    SidRender(&sid_state, block, FrameSamples);  // moves the envelope on, as the player does
  }
  EXPECT_EQ(sid_state.registers[23], 0xF1);
  EXPECT_EQ(sid_state.registers[24], 0x1F);
  // The sweep's first step is in the note's own frame: $08 + 1.25 (n + 1).
  EXPECT_EQ(cutoffs[0], 0x09);
  EXPECT_EQ(cutoffs[5], 0x0F);
  EXPECT_EQ(cutoffs[6], 0x10) << "the step past $10 stops on it";
  for (size_t i = 7; i < cutoffs.size(); i++) EXPECT_EQ(cutoffs[i], 0x10) << "frame " << i;
}

}  // namespace
