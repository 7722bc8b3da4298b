// The volume: exact at full, rescaling what the ring already holds, heard
// at once through the device, and kept across songs and opens.
#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

const std::vector<uint8_t> kSweep = SweepTune(0x20);

class Volume : public PlayerTest {
 protected:
  void TearDown() override {
    PlayerTest::TearDown();
    PlayerSetVolume(256);
  }
};

// The song's start at a volume, as the ring should hold it after a stop.
Frames Scaled(const Frames &render, int32_t volume) {
  Frames scaled(render.size());
  for (size_t i = 0; i < render.size(); i++) {
    const int32_t sample = (int16_t)(render[i] & 0xFFFF);
    const uint16_t out = (uint16_t)(int16_t)(sample * volume >> 8);
    scaled[i] = out | (uint32_t)out << 16;
  }
  return scaled;
}

TEST_F(Volume, TheRingHoldsTheSongAtEachVolumeAndExactlyAtFull) {
  const Frames render = ReadRender("sweep-saw-1.wav");
  OpenImage(kSweep, false, 0);
  PlayerStop();
  for (int32_t volume : {0, 1, 77, 128, 255, 256, 256}) {
    PlayerSetVolume((uint16_t)volume);
    EXPECT_TRUE(RingHoldsSongStart(Scaled(render, volume))) << "volume " << volume;
  }
  PlayerSetVolume(300);
  EXPECT_TRUE(RingHoldsSongStart(render)) << "above 256 counts as 256";
}

TEST_F(Volume, KeptAcrossSongChangesOpensAndCloses) {
  PlayerSetVolume(100);  // before anything is open
  OpenImage(kSweep, false, 0);
  PlayerStop();
  EXPECT_TRUE(RingHoldsSongStart(Scaled(ReadRender("sweep-saw-1.wav"), 100)));
  PlayerSelectSong(2);
  EXPECT_TRUE(RingHoldsSongStart(Scaled(ReadRender("sweep-saw-3.wav"), 100)));
  PlayerClose();
  OpenImage(SweepTune(0x40), false, 0);
  PlayerStop();
  EXPECT_TRUE(RingHoldsSongStart(Scaled(ReadRender("sweep-pulse-1.wav"), 100)));
}

// The device's position at the call marks the song frame it had taken;
// from 50 ms of the song after it the output is silent, though the ring
// had 300 ms rendered ahead. (What the device had already taken is in its
// own buffer, out of the player's reach: under Wine up to 100 ms.) Full
// volume brings the song back exactly where it has got to.
TEST_F(Volume, ZeroIsHeardWithinFiftyMillisecondsOfTheDevicesPositionAndFullReturnsTheSong) {
  const Frames render = ReadRender("sweep-saw-1.wav");
  OpenImage(kSweep, false, 0);
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 1000; }));
  PlayerEnterRender();
  const size_t taken = render_guard.track.taken_segments * (size_t)BlockFrames +
                       render_guard.track.partial_bytes / 4;
  PlayerSetVolume(0);
  PlayerLeaveRender();
  ASSERT_TRUE(WaitUntil([] { return PlayerGetTime() >= 2500; }));

  const Frames capture = ReadCapture();
  const Alignment at = AlignRender(capture, 0, render);
  ASSERT_TRUE(at.found);
  const size_t call = at.capture_at - at.render_at + taken;
  ASSERT_LT(call + Seconds(1), capture.size());
  EXPECT_TRUE(FollowRender(capture, at, render, false).matched + at.render_at >= taken)
      << "the song was not heard up to the call";
  size_t last_sound = call;
  for (size_t i = call; i < call + Seconds(1); i++) {
    if (capture[i] != 0) last_sound = i;
  }
  EXPECT_LE(last_sound, call + Seconds(0.05))
      << "sound " << (last_sound - call) * 1000 / FramesPerSecond << " ms after the call";

  const size_t at_full = CaptureFrameCount();
  PlayerSetVolume(256);
  ASSERT_TRUE(WaitForCaptureFrames(at_full + Seconds(1.5)));
  const Frames after = ReadCapture();
  size_t first = at_full;
  while (first < after.size() && after[first] == 0) first++;
  ASSERT_LT(first + Seconds(0.5), after.size());
  // The song went on silently: it comes back at the frame it has reached.
  bool found = false;
  for (size_t r = 0; r + Seconds(1) < render.size() && !found; r++) {
    found = std::equal(after.begin() + first, after.begin() + first + Seconds(0.5),
                       render.begin() + r);
  }
  EXPECT_TRUE(found) << "after full volume the output is not the song";
}

}  // namespace
