// Opening a tune by file name: a good file plays; a file that cannot be
// read or holds no tune is refused and the tune in play goes on.
#include <fstream>

#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

std::string TemporaryFile(const std::string &name, const std::vector<uint8_t> &bytes) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "quavette-" +
                           std::to_string(GetCurrentProcessId()) + "-" + name;
  std::ofstream out(path, std::ios::binary);
  out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
  return path;
}

TEST_F(PlayerTest, OpenFilePlaysTheFileAsOpenFromMemoryDoes) {
  ASSERT_EQ(PlayerOpenFile(TestDataPath("sweep-saw.sid").c_str(), 0, 2), 1);
  EXPECT_EQ(PlayerGetState(), PlayerStatePlaying);
  EXPECT_EQ(player_state.current_song, 2);
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(3)));
  EXPECT_TRUE(CaptureHasSongFrom(0, ReadRender("sweep-saw-3.wav"), Seconds(2.5)));
}

// Bytes past the longest image the loader reads change nothing.
TEST_F(PlayerTest, OpenFileOfAnOverlongFilePlaysItsTune) {
  std::vector<uint8_t> image = SweepTune(0x20);
  image.resize(PsidLongestImage + 5000, 0xEA);
  ASSERT_EQ(PlayerOpenFile(TemporaryFile("long.sid", image).c_str(), 1, 0), 1);
  EXPECT_EQ(tune_info.data_size, (uint16_t)(0x10000 - 0x1000));
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(2)));
  EXPECT_TRUE(CaptureHasSongFrom(0, ReadRender("sweep-saw-2.wav"), Seconds(1.5)));
}

TEST_F(PlayerTest, OpenFileRefusesWhatHoldsNoTuneAndTheTuneInPlayGoesOn) {
  ASSERT_EQ(PlayerOpenFile(TestDataPath("sweep-saw.sid").c_str(), 0, 1), 1);
  const HANDLE thread = player_state.thread;
  const std::vector<uint8_t> sweep = SweepTune(0x20);
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  const std::string refused[] = {
      TestDataPath("no-such-file.sid"),
      folder,                                             // a folder
      "NUL",                                              // a device
      TemporaryFile("empty.sid", {}),
      TemporaryFile("short.sid", std::vector<uint8_t>(sweep.begin(), sweep.begin() + 0x75)),
      TemporaryFile("offset.sid", [&] {  // data offset $F0 past the end
        std::vector<uint8_t> image(sweep.begin(), sweep.begin() + 0x80);
        image[0x07] = 0xF0;
        return image;
      }()),
  };
  for (const std::string &path : refused) {
    EXPECT_EQ(PlayerOpenFile(path.c_str(), 1, 0), 0) << path;
  }
  EXPECT_EQ(PlayerOpenFile(nullptr, 1, 0), 0);
  EXPECT_EQ(player_state.thread, thread);
  EXPECT_EQ(player_state.current_song, 1);
  EXPECT_EQ(PlayerGetState(), PlayerStatePlaying);
  ASSERT_TRUE(WaitForCaptureFrames(Seconds(3)));
  EXPECT_TRUE(CaptureHasSongFrom(0, ReadRender("sweep-saw-2.wav"), Seconds(2.5)));
}

}  // namespace
