// The state, the time and the levels a program reads from the device
// player, around open, pause, resume, stop, song changes and close.
#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

const std::vector<uint8_t> kSweep = SweepTune(0x20);

// Waits until the time has stood still for a while: the audio thread may
// still count what the device took just before a pause.
bool WaitForTimeToSettle() {
  uint32_t last = PlayerGetTime();
  return WaitUntil([&] {
    Sleep(150);
    const uint32_t now = PlayerGetTime();
    const bool settled = now == last;
    last = now;
    return settled;
  });
}

struct StateStep {
  const char *operation;
  void (*run)();
  uint8_t state;
};

const StateStep kStateSteps[] = {
    {"close with nothing open", [] { PlayerClose(); }, PlayerStateClosed},
    {"open", [] { OpenImage(kSweep, true, 0); }, PlayerStatePlaying},
    {"pause", [] { PlayerPause(); }, PlayerStatePaused},
    {"pause again", [] { PlayerPause(); }, PlayerStatePaused},
    {"play while paused", [] { PlayerPlay(); }, PlayerStatePaused},
    {"resume", [] { PlayerResume(); }, PlayerStatePlaying},
    {"resume while playing", [] { PlayerResume(); }, PlayerStatePlaying},
    {"song change while playing", [] { PlayerSelectSong(2); }, PlayerStatePlaying},
    {"pause", [] { PlayerPause(); }, PlayerStatePaused},
    {"song change while paused", [] { PlayerSelectSong(0); }, PlayerStatePaused},
    {"stop while paused", [] { PlayerStop(); }, PlayerStateStopped},
    {"pause while stopped", [] { PlayerPause(); }, PlayerStateStopped},
    {"resume while stopped", [] { PlayerResume(); }, PlayerStateStopped},
    {"song change while stopped", [] { PlayerSelectSong(1); }, PlayerStateStopped},
    {"song out of range", [] { PlayerSelectSong(3); }, PlayerStateStopped},
    {"play", [] { PlayerPlay(); }, PlayerStatePlaying},
    {"refused image", [] { OpenImage(std::vector<uint8_t>(kSweep.begin(), kSweep.begin() + 0x20), true, 0); },
     PlayerStatePlaying},
    {"close", [] { PlayerClose(); }, PlayerStateClosed},
    {"refused image while closed", [] { PlayerOpen(nullptr, 100, 1, 1, 0); }, PlayerStateClosed},
    {"open again", [] { OpenImage(kSweep, false, 1); }, PlayerStatePlaying},
};

TEST_F(PlayerTest, StateAfterEveryOperation) {
  EXPECT_EQ(PlayerGetState(), PlayerStateClosed) << "before the first open";
  for (const StateStep &step : kStateSteps) {
    step.run();
    EXPECT_EQ(PlayerGetState(), step.state) << "after " << step.operation;
  }
}

// What the state says is what is heard: paused at a song change stays
// silent until resumed, and a stop ends the pause for the next play.
TEST_F(PlayerTest, SongChangeWhilePausedWaitsForResume) {
  OpenImage(kSweep, false, 0);
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(1)));
  PlayerPause();
  PlayerSelectSong(1);
  ASSERT_TRUE(WaitForTimeToSettle());
  EXPECT_EQ(PlayerGetTime(), 0u) << "the new song plays while paused";

  PlayerResume();
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 1000; }));
  PlayerStop();
  PlayerPause();
  PlayerPlay();
  EXPECT_TRUE(WaitUntil([] { return PlayerGetTime() >= 1000; })) << "a play after stop is held";
}

TEST_F(PlayerTest, TimeGrowsWhilePlayingStandsWhilePausedAndRestartsAtStopAndSongChange) {
  EXPECT_EQ(PlayerGetTime(), 0u);
  OpenImage(kSweep, false, 0);
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 500; }));

  PlayerPause();
  ASSERT_TRUE(WaitForTimeToSettle());
  const uint32_t paused_at = PlayerGetTime();
  Sleep(500);
  EXPECT_EQ(PlayerGetTime(), paused_at) << "time runs on while paused";

  PlayerResume();
  ASSERT_TRUE(WaitUntil([&] { return PlayerGetTime() >= paused_at + 500; }));

  // The device takes a few blocks at once as the new song starts.
  PlayerSelectSong(2);
  EXPECT_LE(PlayerGetTime(), 200u) << "right after a song change";
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 500; }));

  PlayerStop();
  EXPECT_EQ(PlayerGetTime(), 0u) << "right after a stop";
  Sleep(300);
  EXPECT_EQ(PlayerGetTime(), 0u) << "while stopped";

  // The device's count and the capture measure the same output.
  const size_t before_play = CaptureFrameCount();
  PlayerPlay();
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 2000; }));
  const uint32_t time = PlayerGetTime();
  const size_t heard = CaptureFrameCount() - before_play;
  EXPECT_NEAR((double)time, heard * 1000.0 / FramesPerSecond, 400.0);

  PlayerClose();
  EXPECT_EQ(PlayerGetTime(), 0u) << "when closed";
}

// The sweep holds voice 1 at sustain 15 ($F0 of 255) with voices 2 and 3
// silent: a full-scale sawtooth at volume 15 peaks near 7680 of 32768.
TEST_F(PlayerTest, LevelsShowTheVoicesAndThePeakWhilePlayingAndNothingWhenStopped) {
  EXPECT_EQ(PlayerGetLevels(), 0u) << "closed";
  OpenImage(kSweep, false, 0);
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 500; }));
  const uint32_t levels = PlayerGetLevels();
  EXPECT_EQ(levels & 0xFF, 0xF0u);
  EXPECT_EQ(levels >> 8 & 0xFFFF, 0u);
  EXPECT_GE(levels >> 24, 40u);
  EXPECT_LE(levels >> 24, 60u);

  // The peak is of what is heard: at volume 0 it goes at once, while the
  // voices still sound inside the chip.
  PlayerSetVolume(0);
  const uint32_t silent = PlayerGetLevels();
  PlayerSetVolume(256);
  EXPECT_EQ(silent >> 24, 0u);
  EXPECT_EQ(silent & 0xFF, 0xF0u);

  PlayerStop();
  EXPECT_EQ(PlayerGetLevels(), 0u) << "stopped";
  PlayerPlay();
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 200; }));
  EXPECT_NE(PlayerGetLevels(), 0u) << "playing again";
  PlayerClose();
  EXPECT_EQ(PlayerGetLevels(), 0u) << "closed again";
}

// Each block of this tune peaks at its own height, so the peak tells which
// block the levels come from: the one at the device's position, not the
// last one rendered, sixteen blocks ahead.
TEST_F(PlayerTest, LevelsAreOfTheBlockAtTheDevicesPosition) {
  const Frames render = ReadRender("volume-steps-1.wav");
  OpenImage(VolumeStepTune(), false, 0);
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 300; }));
    PlayerPause();
    ASSERT_TRUE(WaitForTimeToSettle());
    const uint32_t block = render_guard.track.taken_segments;
    ASSERT_LT((block + 1) * BlockFrames, render.size());
    uint32_t peak = 0;
    for (size_t f = block * BlockFrames; f < (block + 1) * BlockFrames; f++) {
      const int32_t left = (int16_t)(render[f] & 0xFFFF);
      peak = std::max(peak, (uint32_t)(left < 0 ? -left : left));
    }
    EXPECT_EQ(PlayerGetLevels() >> 24, peak >> 7) << "block " << block;
    EXPECT_EQ(PlayerGetLevels() & 0xFF, 0xF0u);
    PlayerResume();
    Sleep(40 * i);  // pauses land at different points of a block
  }
}

}  // namespace
