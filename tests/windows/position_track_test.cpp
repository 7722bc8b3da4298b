// The play position's 32-bit byte count wraps after 2^32 bytes, about
// 6 h 46 min; the playing segment must still be the one the device plays.
#include <gtest/gtest.h>
#include <stdint.h>

#include "player.h"

namespace {

uint32_t SegmentOfTotal(uint64_t total_bytes) { return (uint32_t)(total_bytes / 3528 % 16); }

// Follows a device that has played `total` bytes in all, polled every `step`.
void PlayAlong(PositionTrack *track, uint64_t from, uint64_t to, uint64_t step) {
  for (uint64_t total = from; total <= to; total += step) {
    ASSERT_EQ(PlayerPlayingSegment(track, (uint32_t)total), SegmentOfTotal(total))
        << "after " << total << " bytes";
  }
}

TEST(PositionTrack, BeforeAnyWrapTheSegmentIsTheCountDividedBySegments) {
  PositionTrack track = {0, 0};
  PlayAlong(&track, 0, 10 * 56448, 441);
}

TEST(PositionTrack, StaysWithTheDeviceAcrossWraps) {
  const uint64_t wrap = (uint64_t)1 << 32;
  // Fine steps (a 5 ms poll, a late pass of a few segments) near each
  // wrap, long strides in between; the count never steps by half its range.
  for (const uint64_t fine : {(uint64_t)882, (uint64_t)3528 * 3 + 17}) {
    PositionTrack track = {0, 0};
    for (uint64_t total = 0; total < 3 * wrap + 4 * 56448;) {
      ASSERT_EQ(PlayerPlayingSegment(&track, (uint32_t)total), SegmentOfTotal(total))
          << "after " << total << " bytes, fine step " << fine;
      const uint64_t to_wrap = wrap - total % wrap;
      total += (to_wrap < 4 * 56448 || total % wrap < 4 * 56448) ? fine : 1048583;
    }
  }
}

TEST(PositionTrack, ARestartFromZeroIsNotAWrap) {
  PositionTrack track = {0, 0};
  PlayAlong(&track, 0, 200 * 56448, 1000);
  // A stop returns the count to 0 and the track is cleared with it...
  track = PositionTrack{0, 0};
  EXPECT_EQ(PlayerPlayingSegment(&track, 0), 0u);
  EXPECT_EQ(PlayerPlayingSegment(&track, 3528), 1u);
  // ...and even a track left as it was takes a short step back for none.
  PositionTrack kept = {123456789, 0};
  EXPECT_EQ(PlayerPlayingSegment(&kept, 0), 0u);
  EXPECT_EQ(kept.wrap_bytes, 0u);
}

}  // namespace
