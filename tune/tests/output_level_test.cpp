// The songs as the player renders them: never at the 16-bit limits, where
// the player saturates, and loud enough to use a good part of the range.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_engine.h"
#include "tune_fixture.h"

namespace {

constexpr int kQuarterOfFullScale = 8192;

TEST(TuneOutput, NinetySecondsOfEverySongStayOffTheLimitsAndPeakAboveAQuarterOfFullScale) {
  for (int song = 0; song < tune::kSongCount; song++) {
    SCOPED_TRACE(testing::Message() << "song " << song + 1);
    tune::StartSong(song);
    int lowest = 0;
    int highest = 0;
    int16_t samples[FrameSamples];
    for (uint32_t frame = 0; frame < tune::kFrames90s; frame++) {
      PlayerRender(samples, FrameSamples);
      for (uint32_t i = 0; i < FrameSamples; i++) {
        lowest = std::min(lowest, (int)samples[i]);
        highest = std::max(highest, (int)samples[i]);
      }
    }
    EXPECT_GT(lowest, -32768);
    EXPECT_LT(highest, 32767);
    EXPECT_GT(std::max(-lowest, highest), kQuarterOfFullScale);
    RecordProperty("song" + std::to_string(song + 1) + "_lowest", lowest);
    RecordProperty("song" + std::to_string(song + 1) + "_highest", highest);
  }
}

}  // namespace
