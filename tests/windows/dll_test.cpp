// quavette.dll as a program in another language sees it: loaded at run
// time, every call found by its plain name, and the program that uses
// nothing but the DLL and its import library.
#include <string>

#include "player_harness.h"

namespace {

// The DLL's own player, apart from the one linked into this program.
struct Dll {
  // Must stay the first member: members are initialised in declaration order, and each Find below
  // reads module.
  HMODULE module = LoadLibraryA(SiblingFile("quavette.dll").c_str());
  // F is the whole pointer type, so the same lookup serves functions and the exported variable;
  // decltype takes each signature from the header.
  template <typename F>
  F Find(const char *name) {
    // When the DLL did not load or lacks the name, the result is null, which the tests assert on
    // before calling through it.
    return module ? (F)(void *)GetProcAddress(module, name) : nullptr;
  }
  decltype(&PlayerOpen) open = Find<decltype(&PlayerOpen)>("PlayerOpen");
  decltype(&PlayerOpenFile) open_file = Find<decltype(&PlayerOpenFile)>("PlayerOpenFile");
  decltype(&PlayerClose) close = Find<decltype(&PlayerClose)>("PlayerClose");
  decltype(&PlayerPause) pause = Find<decltype(&PlayerPause)>("PlayerPause");
  decltype(&PlayerResume) resume = Find<decltype(&PlayerResume)>("PlayerResume");
  decltype(&PlayerGetState) state = Find<decltype(&PlayerGetState)>("PlayerGetState");
  decltype(&PlayerGetTime) time = Find<decltype(&PlayerGetTime)>("PlayerGetTime");
  decltype(&PlayerGetLevels) levels = Find<decltype(&PlayerGetLevels)>("PlayerGetLevels");
  decltype(&PlayerSetVolume) volume = Find<decltype(&PlayerSetVolume)>("PlayerSetVolume");
  decltype(&PlayerTuneInfo) info = Find<decltype(&PlayerTuneInfo)>("PlayerTuneInfo");
  decltype(&PlayerLoad) load = Find<decltype(&PlayerLoad)>("PlayerLoad");
  decltype(&PlayerRender) render = Find<decltype(&PlayerRender)>("PlayerRender");
  // For exported data GetProcAddress gives the variable's address, so this points at the DLL's
  // live struct, not at a copy.
  const TuneInfo *data = Find<const TuneInfo *>("tune_info");
  // Every pointer found above is dead once the DLL is unloaded.
  ~Dll() {
    if (module) FreeLibrary(module);
  }
};

TEST_F(PlayerTest, TheDllPlaysATuneAsTheRendererRendersIt) {
  Dll dll;
  ASSERT_NE(dll.module, nullptr) << "quavette.dll does not load";
  ASSERT_TRUE(dll.open_file && dll.close && dll.pause && dll.resume && dll.state && dll.time &&
              dll.levels && dll.volume && dll.info && dll.data);
  EXPECT_EQ(dll.state(), PlayerStateClosed);
  ASSERT_EQ(dll.open_file(TestDataPath("sweep-saw.sid").c_str(), 1, 0), 1);
  EXPECT_EQ(dll.info(), dll.data) << "PlayerTuneInfo and the exported tune_info differ";
  EXPECT_EQ(dll.data->song_count, 3);
  EXPECT_EQ(dll.state(), PlayerStatePlaying);
  // Three seconds go by before the pause, so any silence it adds falls after the 2.5 seconds
  // compared at the end.
  ASSERT_TRUE(WaitUntil([&] { return dll.time() >= 3000; }));
  EXPECT_NE(dll.levels(), 0u);
  dll.pause();
  EXPECT_EQ(dll.state(), PlayerStatePaused);
  dll.resume();
  dll.close();
  EXPECT_EQ(dll.state(), PlayerStateClosed);
  // This program's own player never played: the DLL has its own.
  EXPECT_FALSE(player_state.running);
  EXPECT_TRUE(CaptureHasSongFrom(0, ReadRender("sweep-saw-2.wav"), Seconds(2.5)));
}

// Needs no device: load picks no song, so the tune's own start song, 2, is rendered.
TEST(Dll, TheEngineRendersThroughTheDllAsThroughTheLibrary) {
  Dll dll;
  ASSERT_TRUE(dll.load && dll.render);
  const std::vector<uint8_t> image = ReadTestFile("sweep-saw.sid");
  ASSERT_EQ(dll.load(image.data(), (uint32_t)image.size()), 1);
  // 2663 samples: three whole blocks of 882 and 17 samples of a fourth, so the render also ends
  // inside a block.
  std::vector<int16_t> samples(3 * 882 + 17);
  dll.render(samples.data(), (uint32_t)samples.size());
  const Frames render = ReadRender("sweep-saw-2.wav");
  for (size_t i = 0; i < samples.size(); i++) {
    // The render is mono and is held against the left half of each frame. Without the cast a
    // sample of -1 would widen to 0xFFFFFFFF and differ from 0xFFFF.
    ASSERT_EQ((uint16_t)samples[i], render[i] & 0xFFFF) << "sample " << i;
  }
}

TEST_F(PlayerTest, AProgramThatKnowsOnlyTheDllPlaysATune) {
  DWORD exit_code;
  // The quotes keep a path with spaces one argument.
  ASSERT_TRUE(RunSiblingProgram("quavette_dll_play.exe",
                                "\"" + TestDataPath("sweep-saw.sid") + "\" 3 3", &exit_code));
  ASSERT_EQ(exit_code, 0u);
  EXPECT_TRUE(CaptureHasSongFrom(0, ReadRender("sweep-saw-3.wav"), Seconds(2)));
}

}  // namespace
