// Closing at awkward moments, a tune that never returns, a device that
// cannot be opened, and a long run of arbitrary control calls.
#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

const std::vector<uint8_t> kSweep = SweepTune(0x20);

TEST_F(PlayerTest, CloseWhenNothingWasOpenedReturns) {
  PlayerClose();
  PlayerClose();
  EXPECT_FALSE(player_state.running);
  EXPECT_EQ(player_state.thread, nullptr);
}

TEST_F(PlayerTest, CloseDuringTheInitialFillStillFillsAndSubmits) {
  // Renders of milliseconds make the opening fill outlast the close call.
  const Frames render = ReadRender("sweep-slow-1.wav");
  OpenImage(SlowSweepTune(0x20, kSlowRounds), false, 0);
  PlayerClose();
  EXPECT_FALSE(player_state.running);
  EXPECT_FALSE(player_state.output_started);
  EXPECT_EQ(player_state.wave_out, nullptr);
  // The thread finished its fill of 16 blocks before it ended.
  EXPECT_EQ(player_state.write_segment, 0u);
  EXPECT_TRUE(RingHoldsSongStart(render));
}

// Each operation must come back: a hang here is caught by the test's time-out.
TEST_F(PlayerTest, TuneThatNeverReturnsLeavesEveryOperationResponsive) {
  const DWORD start = GetTickCount();
  OpenImage(HangingTune(), true, 0);
  EXPECT_TRUE(player_state.running);
  PlayerPause();
  PlayerResume();
  PlayerStop();
  PlayerPlay();
  PlayerSelectSong(1);
  PlayerStop();
  PlayerSelectSong(0);
  PlayerPlay();
  PlayerClose();
  EXPECT_FALSE(player_state.running);
  std::printf("the never-returning tune took %lu ms for open, eight calls and close\n",
              (unsigned long)(GetTickCount() - start));

  // The next tune plays as if nothing had happened.
  const Frames render = ReadRender("sweep-saw-1.wav");
  const size_t before = CaptureFrameCount();
  OpenImage(kSweep, false, 0);
  ASSERT_TRUE(WaitUntil([&] {
    const Frames capture = ReadCapture();
    const Alignment at = AlignRender(capture, 0, render);
    return at.found && capture.size() >= at.capture_at + Seconds(2);
  })) << "capture had " << before << " frames before the second open";
  EXPECT_TRUE(CaptureHasSongFrom(0, render, Seconds(2)));
}

// A small fixed generator: the same calls in the same order on every run.
uint32_t NextRandom(uint32_t *state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

TEST_F(PlayerTest, ArbitraryControlCallsLeaveAPlayerThatStillPlaysTrue) {
  const std::vector<uint8_t> garbage(40, 0xAB);
  uint32_t seed = 20251218;
  for (int i = 0; i < 400; i++) {
    switch (NextRandom(&seed) % 10) {
      case 0: OpenImage(kSweep, true, 0); break;
      case 1: OpenImage(garbage, true, 0); break;
      case 2: if (NextRandom(&seed) % 4 == 0) PlayerClose(); break;
      case 3: PlayerPlay(); break;
      case 4: PlayerStop(); break;
      case 5: PlayerPause(); break;
      case 6: PlayerResume(); break;
      default: PlayerSelectSong((uint8_t)(NextRandom(&seed) % 5)); break;
    }
    if (NextRandom(&seed) % 8 == 0) Sleep(NextRandom(&seed) % 30);
  }

  if (!player_state.running) OpenImage(kSweep, true, 0);
  const uint8_t song = player_state.current_song;
  ASSERT_LT(song, 3);
  const Frames render = ReadRender("sweep-saw-" + std::to_string(song + 1) + ".wav");
  PlayerResume();  // the calls may have left the device paused
  PlayerPlay();
  PlayerStop();
  EXPECT_TRUE(RingHoldsSongStart(render));
  const size_t before_play = CaptureFrameCount();
  PlayerPlay();
  ASSERT_TRUE(WaitForCaptureFrames(before_play + Seconds(3)));
  EXPECT_TRUE(CaptureHasSongFrom(before_play, render, Seconds(2)));
}

}  // namespace
