// The songs as the player renders them: never at the 16-bit limits, where
// the player saturates, and loud enough to use a good part of the range.
#include <gtest/gtest.h>

#include <algorithm>

#include "player.h"
#include "tune_fixture.h"

namespace {

constexpr int kQuarterOfFullScale = 8192;

TEST(TuneOutput, NinetySecondsOfEverySongStayOffTheLimitsAndPeakAboveAQuarterOfFullScale) {
  for (int song = 0; song < tune::kSongCount; song++) {
    SCOPED_TRACE(testing::Message() << "song " << song + 1);
    tune::StartSong(song);
    int lowest = 0;
    int highest = 0;
    for (uint32_t frame = 0; frame < tune::kFrames90s; frame++) {
      const uint32_t segment = player_state.write_segment;
      RenderFrameBlock();
      const int16_t *samples = player_state.ring + segment * FrameSamples * 2;
      for (uint32_t i = 0; i < FrameSamples * 2; i++) {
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
