// Stop, play, pause, resume, song changes and reopening, heard through the
// device and seen in the ring.
#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

const std::vector<uint8_t> kSweep = SweepTune(0x20);

class Control : public PlayerTest {
 protected:
  void SetUp() override {
    for (int song = 0; song < 3; song++) {
      songs_[song] = ReadRender("sweep-saw-" + std::to_string(song + 1) + ".wav");
      ASSERT_GE(songs_[song].size(), Seconds(6));
    }
  }

  // Plays a little, so that a stop lands while the audio thread refills.
  void OpenAndPlayFor(uint8_t song, double seconds) {
    OpenImage(kSweep, false, song);
    ASSERT_TRUE(player_state.running);
    ASSERT_TRUE(WaitForCaptureFrames(Seconds(seconds)));
  }

  Frames songs_[3];
};

// A block whose render began before the stop would land right after it;
// the ring is watched for a while to see that none does.
::testing::AssertionResult RingStaysAtSongStart(const Frames &render) {
  const DWORD start = GetTickCount();
  do {
    ::testing::AssertionResult held = RingHoldsSongStart(render);
    if (!held) return held;
    Sleep(5);
  } while (GetTickCount() - start < 250);
  return ::testing::AssertionSuccess();
}

TEST_F(Control, StopSilencesThenPlayStartsTheSongAgain) {
  OpenAndPlayFor(0, 1.5);
  PlayerStop();
  EXPECT_FALSE(player_state.output_started);
  EXPECT_EQ(player_state.write_segment, 0u);
  EXPECT_TRUE(RingStaysAtSongStart(songs_[0]));

  const size_t before_play = CaptureFrameCount();
  PlayerPlay();
  EXPECT_TRUE(player_state.output_started);
  ASSERT_TRUE(WaitForCaptureFrames(before_play + Seconds(3)));
  size_t first_end = 0;
  ASSERT_TRUE(CaptureHasSongFrom(0, songs_[0], Seconds(1), &first_end));
  EXPECT_TRUE(CaptureHasSongFrom(first_end, songs_[0], Seconds(2)));
}

TEST_F(Control, EveryStopInARowRewindsAndRefills) {
  OpenAndPlayFor(1, 0.5);
  for (int i = 0; i < 20; i++) {
    PlayerStop();
    ASSERT_TRUE(RingHoldsSongStart(songs_[1])) << "after stop " << i + 1;
    ASSERT_EQ(player_state.write_segment, 0u);
    PlayerPlay();
    Sleep(i % 4 * 7);  // stops land at different points of the refill
  }
  PlayerStop();
  EXPECT_TRUE(RingStaysAtSongStart(songs_[1]));
}

// With renders of a few milliseconds the audio thread is mid-pass at most
// moments: a look at the position taken before a stop and acted on after
// it would overwrite a segment of the fresh ring.
TEST_F(Control, StopsWhileTheThreadIsBusyLetNoStaleBlockIn) {
  const Frames slow = ReadRender("sweep-slow-1.wav");
  OpenImage(SlowSweepTune(0x20, kSlowRounds), false, 0);
  ASSERT_TRUE(WaitForOutputStarted());
  for (int i = 0; i < 30; i++) {
    Sleep(i % 5 * 3);
    PlayerStop();
    ASSERT_TRUE(RingHoldsSongStart(slow)) << "after stop " << i + 1;
    PlayerPlay();
  }
  PlayerStop();
  EXPECT_TRUE(RingStaysAtSongStart(slow));
}

// The audio thread's opening fill is under way or not yet begun; the stop
// must still leave the output stopped at the song's start.
TEST_F(Control, StopRightAfterOpenKeepsTheOutputStopped) {
  const Frames slow = ReadRender("sweep-slow-1.wav");
  OpenImage(SlowSweepTune(0x20, kSlowRounds), false, 0);
  PlayerStop();
  EXPECT_FALSE(player_state.output_started);
  EXPECT_TRUE(RingStaysAtSongStart(slow));
}

TEST_F(Control, SelectSongWhilePlayingRestartsWithTheNewSong) {
  OpenAndPlayFor(0, 1);
  const size_t before = CaptureFrameCount();
  PlayerSelectSong(2);
  EXPECT_EQ(player_state.current_song, 2);
  EXPECT_TRUE(player_state.output_started);
  ASSERT_TRUE(WaitForCaptureFrames(before + Seconds(3)));
  size_t first_end = 0;
  ASSERT_TRUE(CaptureHasSongFrom(0, songs_[0], Seconds(0.9), &first_end));
  EXPECT_TRUE(CaptureHasSongFrom(first_end, songs_[2], Seconds(2)));

  // And again, however many changes came before: each restarts the output.
  const size_t before_second = CaptureFrameCount();
  PlayerSelectSong(1);
  ASSERT_TRUE(WaitForCaptureFrames(before_second + Seconds(3)));
  size_t second_end = 0;
  ASSERT_TRUE(CaptureHasSongFrom(first_end, songs_[2], Seconds(2), &second_end));
  EXPECT_TRUE(CaptureHasSongFrom(second_end, songs_[1], Seconds(2)));
}

TEST_F(Control, SelectSongWhileStoppedWaitsForPlay) {
  OpenAndPlayFor(0, 1);
  PlayerStop();
  PlayerSelectSong(1);
  EXPECT_FALSE(player_state.output_started);
  EXPECT_TRUE(RingStaysAtSongStart(songs_[1]));

  const size_t before_play = CaptureFrameCount();
  PlayerPlay();
  ASSERT_TRUE(WaitForCaptureFrames(before_play + Seconds(3)));
  size_t first_end = 0;
  ASSERT_TRUE(CaptureHasSongFrom(0, songs_[0], Seconds(0.9), &first_end));
  EXPECT_TRUE(CaptureHasSongFrom(first_end, songs_[1], Seconds(2)));
}

TEST_F(Control, SongOutOfRangeOrClosedChangesNothing) {
  PlayerSelectSong(0);  // closed: nothing to change
  EXPECT_FALSE(player_state.running);

  OpenAndPlayFor(1, 0.5);
  for (uint8_t song : {3, 4, 255}) PlayerSelectSong(song);
  EXPECT_EQ(player_state.current_song, 1);
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(4)));
  EXPECT_TRUE(CaptureHasSongFrom(0, songs_[1], Seconds(3.5)));
}

TEST_F(Control, PauseHaltsAndResumeContinuesWhereItStopped) {
  OpenAndPlayFor(0, 1);
  PlayerPause();

  // The output has halted once the song has stopped advancing in the
  // capture; device silence may still arrive.
  auto song_heard = [&] {
    const Frames capture = ReadCapture();
    return FollowRender(capture, AlignRender(capture, 0, songs_[0]), songs_[0], true).matched;
  };
  size_t heard_at_pause = song_heard();
  ASSERT_TRUE(WaitUntil([&] {
    Sleep(400);
    const size_t now = song_heard();
    const bool halted = now == heard_at_pause;
    heard_at_pause = now;
    return halted;
  })) << "the song goes on while paused";
  EXPECT_LT(heard_at_pause, Seconds(3));

  PlayerResume();
  ASSERT_TRUE(WaitForCaptureFrames(CaptureFrameCount() + Seconds(2)));
  const Frames capture = ReadCapture();
  const FollowResult run =
      FollowRender(capture, AlignRender(capture, 0, songs_[0]), songs_[0], true);
  EXPECT_GE(run.matched, heard_at_pause + Seconds(1.5))
      << "after the pause the capture leaves the song at frame " << run.capture_end;
}

TEST_F(Control, OpeningAnotherTuneReplacesThePlayingOne) {
  OpenAndPlayFor(0, 1);
  OpenImage(SweepTune(0x40), false, 0);
  EXPECT_TRUE(player_state.running);
  // A new device truncates the capture file, so the new tune is found from
  // the start of whatever the file now holds.
  const Frames pulse = ReadRender("sweep-pulse-1.wav");
  ASSERT_TRUE(WaitUntil([&] {
    const Frames capture = ReadCapture();
    const Alignment at = AlignRender(capture, 0, pulse);
    return at.found && capture.size() >= at.capture_at + Seconds(2.5);
  }));
  EXPECT_TRUE(CaptureHasSongFrom(0, pulse, Seconds(2.5)));
}

TEST_F(Control, RefusedImageOrMissingResourceKeepsTheTuneInPlay) {
  OpenAndPlayFor(1, 0.5);
  const HANDLE thread = player_state.thread;
  const TuneInfo info = tune_info;

  std::vector<uint8_t> short_image(kSweep.begin(), kSweep.begin() + 0x75);
  std::vector<uint8_t> no_load_address = kSweep;
  no_load_address[0x07] = 0xF0;  // data offset past the end
  no_load_address.resize(0xF1);
  OpenImage(short_image, true, 0);
  OpenImage(no_load_address, true, 0);
  PlayerOpen(nullptr, 1000, 1, 1, 0);
  PlayerOpen((const void *)(uintptr_t)999, 0, 0, 1, 0);  // no such resource

  EXPECT_EQ(player_state.thread, thread);
  EXPECT_EQ(tune_info.init_address, info.init_address);
  EXPECT_EQ(player_state.current_song, 1);
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(4)));
  EXPECT_TRUE(CaptureHasSongFrom(0, songs_[1], Seconds(3.5)));
}

}  // namespace
