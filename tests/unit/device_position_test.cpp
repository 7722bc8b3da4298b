// The device player's bookkeeping: one refill owed for every whole segment
// the device has taken since its reset, however late the audio thread
// looks, across the 32-bit count's wrap, and never a negative debt.
#include <gtest/gtest.h>

#include <vector>

#include "device.h"
#include "test_engine.h"

namespace {

constexpr uint32_t kSegment = SegmentBytes;

struct Look {
  uint32_t byte_count;     // what the device reports
  uint32_t owed;           // blocks rendered before the thread sleeps again
  bool answered = true;    // false: the look failed, or did not answer in bytes
};

struct Case {
  const char *name;
  uint32_t start;          // the count the track is lined up with first
  std::vector<Look> looks;
};

// The audio thread's passes: it looks and renders until a look owes nothing.
uint32_t Passes(PositionTrack &t, const Look &look) {
  uint32_t n = 0;
  while (PositionLook(&t, look.answered, look.byte_count)) n++;
  return n;
}

TEST(DevicePosition, OwesOneRefillPerWholeSegmentTaken) {
  const uint32_t near_wrap = 0u - 2 * kSegment - 100;  // 2^32 - 7156
  const Case cases[] = {
      {"steady 5 ms polls", 0, {{882, 0}, {1764, 0}, {3528, 1}, {3529, 0}, {7056, 1}}},
      {"Wine's first look takes five segments", 0, {{17640, 5}, {24696, 2}}},
      {"15 segments late", 0, {{15 * kSegment, 15}}},
      {"exactly 16 segments late", 0, {{16 * kSegment, 16}}},
      {"17 segments late", 0, {{17 * kSegment + 5, 17}}},
      {"a stall of a whole lap and more", 0, {{100, 0}, {40 * kSegment + 99, 40}}},
      {"partial segments add up", 0, {{kSegment - 1, 0}, {2 * kSegment - 2, 1}, {2 * kSegment, 1}}},
      {"across the wrap of the count", near_wrap, {{near_wrap + kSegment, 1}, {near_wrap + 3 * kSegment, 2},
                                                   {near_wrap + 5 * kSegment + 7, 2}}},
      {"a step back owes nothing", 0, {{5 * kSegment, 5}, {3 * kSegment, 0}, {4 * kSegment, 1}}},
      {"a repeated count owes nothing", 0, {{2 * kSegment, 2}, {2 * kSegment, 0}}},
      // Whatever a failed look carries is not a count: an old one from
      // before a stop, or garbage.
      {"failed looks render nothing, the next good one owes all", 0,
       {{kSegment, 1}, {0, 0, false}, {0xDEADBEEF, 0, false}, {4 * kSegment, 3}}},
  };
  for (const Case &c : cases) {
    PositionTrack t;
    PositionRestart(&t);
    t.last_bytes = c.start;
    uint32_t step = 0;
    for (const Look &look : c.looks) {
      EXPECT_EQ(Passes(t, look), look.owed) << c.name << ", look " << step++;
    }
  }
}

TEST(DevicePosition, HeardTimeInMilliseconds) {
  PositionTrack t;
  PositionRestart(&t);
  EXPECT_EQ(PositionMilliseconds(&t), 0u);
  PositionUpdate(&t, 176400);  // one second of stereo 16-bit output
  EXPECT_EQ(PositionMilliseconds(&t), 1000u);
  PositionUpdate(&t, 176400 + 1764);
  EXPECT_EQ(PositionMilliseconds(&t), 1010u);
  // Past the count's wrap the time goes on growing.
  t.last_bytes = 0xFFFFF000u;
  PositionUpdate(&t, 0x00001000u);
  EXPECT_EQ(PositionMilliseconds(&t), 1010u + 8192u * 5 / 882);
  PositionRestart(&t);
  EXPECT_EQ(PositionMilliseconds(&t), 0u);
}

}  // namespace
