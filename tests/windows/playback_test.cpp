// Open and play: what the device receives is the native render of the same
// tune and song, frame for frame, with no segment skipped or repeated.
#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

struct PlayCase {
  const char *label;
  const char *image;       // file in the test data folder
  bool use_default_song;
  uint8_t song;            // 0-based, when not the default
  const char *render;
};

const PlayCase kPlayCases[] = {
    {"DefaultSongOfFixture", "sweep-saw.sid", true, 0, "sweep-saw-2.wav"},
    {"ChosenSongOfFixture", "sweep-saw.sid", false, 2, "sweep-saw-3.wav"},
    {"BuiltInTune", "builtin.sid", true, 0, "builtin-default.wav"},
    {"RealTune", "corpus.sid", true, 0, "corpus-default.wav"},
};

class OpenAndPlay : public PlayerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(OpenAndPlay, FirstSecondsEqualTheRender) {
  const PlayCase &c = GetParam();
  const std::vector<uint8_t> image = ReadTestFile(c.image);
  if (image.empty()) GTEST_SKIP() << c.image << " is not in this build";
  const Frames render = ReadRender(c.render);
  ASSERT_GE(render.size(), Seconds(6));

  OpenImage(image, c.use_default_song, c.song);
  ASSERT_TRUE(player_state.running);
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(5)));
  EXPECT_TRUE(CaptureHasSongFrom(0, render, Seconds(4)));
}

INSTANTIATE_TEST_SUITE_P(Tunes, OpenAndPlay, ::testing::ValuesIn(kPlayCases),
                         [](const ::testing::TestParamInfo<PlayCase> &info) {
                           return std::string(info.param.label);
                         });

}  // namespace
