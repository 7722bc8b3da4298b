// The image's header, the songs' lengths and loops, and the chip features
// that each song is written to show.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"
#include "tune_fixture.h"

namespace {

// Header words are stored high byte first, so bytes $00 $7C read as $7C. The load address in the
// data block is low byte first, which is why the test puts that one together by hand.
uint32_t Big16(uint32_t at) { return (builtin_tune[at] << 8) | builtin_tune[at + 1]; }

// Stops at a zero byte or after 32 bytes, so a field filled to its end does not run on into the
// next one.
std::string Text(uint32_t at) {
  std::string s;
  for (uint32_t i = at; i < at + 32 && builtin_tune[i] != 0; i++) s += (char)builtin_tune[i];
  return s;
}

TEST(TuneImage, IsAVersionTwoPsidWithThreeSongsAndItsLoadAddressInTheDataBlock) {
  ASSERT_GT(builtin_tune_size, 0x7Eu);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(builtin_tune), 4), "PSID");
  EXPECT_EQ(Big16(0x04), 2u);
  EXPECT_EQ(Big16(0x06), 0x7Cu);
  EXPECT_EQ(Big16(0x08), 0u) << "the load address belongs in the data block";
  const uint32_t load = builtin_tune[0x7C] | (builtin_tune[0x7D] << 8);
  EXPECT_EQ(load, 0x1000u);
  EXPECT_EQ(Big16(0x0A), load);
  // A 6502 JMP takes three bytes: with init's jump at $1000, play's is at $1003, and the directory
  // words follow at $1006.
  EXPECT_EQ(Big16(0x0C), load + 3);
  EXPECT_EQ(Big16(0x0E), 3u);
  EXPECT_EQ(Big16(0x10), 1u);
  EXPECT_EQ(Text(0x16), "Quavette Demo Tune");
  EXPECT_EQ(Text(0x36), "The Quavette Authors");
  EXPECT_EQ(Text(0x56), "2026 Quavette");
  EXPECT_EQ(builtin_tune[0x16 + 31], 0);
  EXPECT_LE(builtin_tune_size, 4096u) << "the image must stay small enough for the assembly demo";
  RecordProperty("image_bytes", (int)builtin_tune_size);
}

TEST(TuneSongs, EveryVoiceOfASongLoopsAtTheSameFrameAndTheLengthsFitTheirRoles) {
  struct Case {
    int song;
    double shortest_s, longest_s;
  };
  const Case cases[] = {{0, 60, 90}, {1, 45, 90}, {2, 10, 30}};
  std::array<uint8_t, 3> speed{};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "song " << c.song + 1);
    tune::StartSong(c.song);
    // Twice the longest allowed length, because a loop is noted only when decoding reads past the
    // last event. A song of exactly 90 seconds would end a 4500-frame decode with loop_frames
    // still 0.
    const tune::VoiceScore first = tune::DecodeVoice(c.song, 0, tune::kFrames90s * 2);
    for (int voice = 1; voice < 3; voice++) {
      EXPECT_EQ(tune::DecodeVoice(c.song, voice, tune::kFrames90s * 2).loop_frames, first.loop_frames)
          << "voice " << voice + 1;
    }
    const double seconds = first.loop_frames / (double)tune::kFramesPerSecond;
    EXPECT_GE(seconds, c.shortest_s);
    EXPECT_LE(seconds, c.longest_s);
    speed[c.song] = first.speed;
    RecordProperty("song" + std::to_string(c.song + 1) + "_seconds", std::to_string(seconds));
  }
  // Speed is the number of frames per tick, so the larger value is the slower song.
  EXPECT_GT(speed[1], speed[0]) << "song 2 is the slower piece";
}

// The register file after every play call, frame after frame.
std::vector<std::array<uint8_t, 25>> RegisterTrace(int song, uint32_t frames) {
  tune::StartSong(song);
  std::vector<std::array<uint8_t, 25>> trace(frames);
  for (uint32_t f = 0; f < frames; f++) {
    CpuCallRoutine(&machine_state, tune_info.play_address, 0);
    // Registers 0-20 are three voices of seven each, 21-24 the filter and volume. No samples are
    // rendered between calls, so the trace shows the driver's writes alone.
    for (int r = 0; r < 25; r++) trace[f][r] = sid_state.registers[r];
  }
  return trace;
}

bool Gated(const std::array<uint8_t, 25> &r, int voice) { return (r[7 * voice + 4] & 0x01) != 0; }

// Once looping, song 1 repeats itself register for register; and its first
// pass, which starts from silence, already sounds the same wherever a voice
// plays, so the loop goes back to where the song began.
TEST(TuneSongs, SongOneRepeatsItselfExactlyFromItsLoopOn) {
  tune::StartSong(0);
  const uint32_t loop = tune::DecodeVoice(0, 0, tune::kFrames90s).loop_frames;
  ASSERT_GT(loop, 0u);
  const auto trace = RegisterTrace(0, 3 * loop);
  for (uint32_t f = 0; f < loop; f++) {
    // With a loop of 3000 frames, f = 10 compares frames 3010 and 6010. Both passes were entered
    // through the loop, so they must agree even where a voice is silent.
    ASSERT_EQ(trace[loop + f], trace[2 * loop + f]) << "frame " << f << " of the second and third pass";
    for (int v = 0; v < 3; v++) {
      // In the first pass a closed voice may still hold its starting values, where later passes
      // hold what the previous pass left there.
      if (!Gated(trace[f], v)) continue;
      for (int r = 7 * v; r < 7 * v + 7; r++) {
        ASSERT_EQ(trace[f][r], trace[loop + f][r]) << "register " << r << " in frame " << f;
      }
    }
    // The voices share these registers, so they must match whether or not a gate is open.
    for (int r = 21; r < 25; r++) ASSERT_EQ(trace[f][r], trace[loop + f][r]) << "register " << r << " in frame " << f;
  }
}

TEST(TuneSongs, SongTwoSweepsAResonantFilterAndAPulseWidth) {
  const auto trace = RegisterTrace(1, tune::kFrames90s);
  uint32_t resonant_frames = 0;
  std::set<uint8_t> cutoffs;
  std::set<uint32_t> widths;
  for (const auto &r : trace) {
    // Some filter mode must be switched on and the resonance, the high nibble of register 23, be
    // at least 8 of 15.
    const bool filter_heard = (r[24] & 0x70) != 0 && (r[23] >> 4) >= 8;
    for (int v = 0; v < 3; v++) {
      if (filter_heard && (r[23] & (1 << v)) && Gated(r, v)) {
        resonant_frames++;
        cutoffs.insert(r[22]);
        // One filtered voice is enough: counting a second would let a frame count twice and spoil
        // the comparison with half of the frames below.
        break;
      }
    }
    for (int v = 0; v < 3; v++) {
      // The voice number sits above the 12-bit width, so equal widths in two voices count
      // separately: voice index 1 with bytes $08 and $20 gives $1820.
      if ((r[7 * v + 4] & 0x40) && Gated(r, v)) widths.insert((v << 12) | ((r[7 * v + 3] & 0x0F) << 8) | r[7 * v + 2]);
    }
  }
  EXPECT_GT(resonant_frames, tune::kFrames90s / 2) << "a filtered voice should sound through a resonant filter";
  EXPECT_GE(cutoffs.size(), 20u) << "the cutoff should sweep";
  EXPECT_GE(widths.size(), 200u) << "a pulse width should sweep";
}

TEST(TuneSongs, SongThreeRingModulatesATriangleAndHardSyncsASaw) {
  tune::StartSong(2);
  const uint32_t loop = tune::DecodeVoice(2, 0, tune::kFrames90s).loop_frames;
  const auto trace = RegisterTrace(2, loop);
  uint32_t ring = 0, sync = 0;
  for (const auto &r : trace) {
    // Voice 1's ring is voice 3's square; voice 2 syncs to voice 1.
    const uint32_t f1 = r[0] | (r[1] << 8), f2 = r[7] | (r[8] << 8), f3 = r[14] | (r[15] << 8);
    // $15 is triangle ($10), ring modulation ($04) and gate ($01), which must all be set. A source
    // with frequency 0 stands still and would not modulate.
    if ((r[4] & 0x15) == 0x15 && f3 != 0 && f3 != f1) ring++;
    // $23 is sawtooth ($20), sync ($02) and gate ($01). Voice 2 must also run faster than voice 1,
    // so that the resets cut into its cycles.
    if ((r[11] & 0x23) == 0x23 && f1 != 0 && f2 > f1) sync++;
  }
  EXPECT_GE(ring, 2 * tune::kFramesPerSecond) << "frames with a gated ring-modulated triangle";
  EXPECT_GE(sync, 2 * tune::kFramesPerSecond) << "frames with a gated synced saw";
}

}  // namespace
