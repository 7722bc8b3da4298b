// The audio thread held off while the device plays on, as on a busy or
// sleeping machine: the thread is suspended for a number of the device's
// segments, then let go. The device meanwhile plays the ring to its end
// and, past 16 segments, the blocks of one ring earlier that nobody could
// refill. Once the thread runs again, the song must be back in time with
// the device: nothing else played a ring late, and no lap lost for good.
#include <algorithm>
#include <cstdio>

#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

bool DeviceBytes(uint32_t *bytes) {
  MMTIME time;
  time.wType = TIME_BYTES;
  const bool looked =
      waveOutGetPosition(player_state.wave_out, &time, sizeof time) == MMSYSERR_NOERROR &&
      time.wType == TIME_BYTES;
  *bytes = looked ? time.u.cb : 0;
  return looked;
}

uint32_t Segments(uint32_t bytes) { return bytes / SegmentBytes; }

// Where the stall stood, in whole segments of the device's count.
struct Stall {
  uint32_t owed_at_start;  // taken by the device but not yet refilled when the thread stopped
  uint32_t during;         // taken while it was held
  uint32_t by_first_look;  // taken from its stop until its first refill after the stall
};

// Stops the thread between two of its passes (it never holds the lock
// then, nor is it inside the device's calls), lets the device take
// `segments` segments, and lets it go again.
::testing::AssertionResult HoldTheThread(uint32_t segments, Stall *stall) {
  PlayerState &p = player_state;
  uint32_t start = 0;
  PlayerEnterRender();
  const bool looked = DeviceBytes(&start);
  // The thread has refilled as many segments as the device had taken,
  // less what it still owes; the ring's write position tells which.
  stall->owed_at_start = (Segments(start) - p.write_segment) % RingSegments;
  SuspendThread(p.thread);
  PlayerLeaveRender();
  if (!looked) {
    ResumeThread(p.thread);
    return ::testing::AssertionFailure() << "the device does not tell its position";
  }
  uint32_t now = start;
  // The device steps two segments at a time: a close watch ends the stall
  // on the step that reaches it.
  const bool held = WaitUntil(
      [&] { return DeviceBytes(&now) && Segments(now - start) >= segments; }, 60000, 1);
  stall->during = Segments(now) - Segments(start);
  // The thread's first render after its look lands in the segment it
  // would have refilled next. Its write position is no sign: after a whole
  // ring of refills it stands where it stood.
  const Frames ring_before = RingNow();
  const size_t next = p.write_segment * BlockFrames;
  ResumeThread(p.thread);
  if (!held) return ::testing::AssertionFailure() << "the device stood still";
  const auto refilled = [&] {
    const Frames ring = RingNow();
    return !std::equal(ring.begin() + next, ring.begin() + next + BlockFrames,
                       ring_before.begin() + next);
  };
  if (!WaitUntil(refilled, 60000, 1) || !DeviceBytes(&now)) {
    return ::testing::AssertionFailure() << "the thread does not refill after the stall";
  }
  stall->by_first_look = Segments(now) - Segments(start);
  return ::testing::AssertionSuccess();
}

uint32_t PastTheRing(uint32_t late) { return late > RingSegments ? late - RingSegments : 0; }

class AudioThreadStall : public PlayerTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AudioThreadStall, SongIsBackInTimeWithTheDevice) {
  const uint32_t segments = GetParam();
  const Frames render = ReadRender("sweep-saw-1.wav");
  ASSERT_GE(render.size(), Seconds(10));
  OpenImage(SweepTune(0x20), false, 0);
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(1)));

  Stall stall = {0, 0, 0};
  ASSERT_TRUE(HoldTheThread(segments, &stall));
  ASSERT_TRUE(WaitForCaptureFrames(CaptureFrameCount() + Seconds(3)));

  const Frames capture = ReadCapture();
  const Alignment at = AlignRender(capture, 0, render);
  ASSERT_TRUE(at.found) << "the song's start is not in the capture";
  const FollowResult run = FollowRender(capture, at, render, true, true);
  std::printf("held %u segments (%u owed before): %zu stale frames, then %zu in time\n",
              stall.during, stall.owed_at_start, run.stale, run.since_stale);

  // Only the segments the device took past a whole ring before the
  // thread's first look can have played stale; the ones it had to take.
  const uint32_t late_at_resume = stall.owed_at_start + stall.during;
  const uint32_t late_at_look = stall.owed_at_start + stall.by_first_look;
  EXPECT_LE(run.stale, PastTheRing(late_at_look) * BlockFrames);
  EXPECT_GE(run.stale + BlockFrames, PastTheRing(late_at_resume) * BlockFrames);
  EXPECT_GE(run.since_stale, Seconds(2))
      << run.stale << " frames came a ring late; the comparison ends at frame "
      << run.capture_end << " of " << capture.size() << ": "
      << DescribeDifference(capture, run.capture_end, render, at.render_at + run.matched);
}

INSTANTIATE_TEST_SUITE_P(Segments, AudioThreadStall, ::testing::Values(10u, 16u, 20u),
                         [](const ::testing::TestParamInfo<uint32_t> &info) {
                           return std::to_string(info.param) + "Segments";
                         });

}  // namespace
