// Run with a sound configuration whose default device does not exist.
#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

TEST_F(PlayerTest, WithoutADeviceTheStateSaysSoAndNothingPlays) {
  // The condition of this case: the wave mapper cannot open an output.
  HWAVEOUT probe = nullptr;
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  const MMRESULT opened = waveOutOpen(&probe, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
  if (opened == MMSYSERR_NOERROR) waveOutClose(probe);
  ASSERT_NE(opened, (MMRESULT)MMSYSERR_NOERROR) << "a device opened after all";

  // The state says so and the time stays 0 whatever the control calls do,
  // and PlayerOpenFile reports the failure.
  const std::vector<uint8_t> sweep = SweepTune(0x20);
  OpenImage(sweep, true, 0);
  ASSERT_TRUE(player_state.running);
  ASSERT_TRUE(WaitForOutputStarted());
  EXPECT_EQ(player_state.wave_out, nullptr);
  EXPECT_EQ(PlayerGetState(), PlayerStateNoDevice);
  PlayerPause();
  PlayerResume();
  PlayerStop();
  PlayerPlay();
  PlayerSelectSong(2);
  EXPECT_EQ(PlayerGetState(), PlayerStateNoDevice);
  Sleep(100);
  EXPECT_EQ(PlayerGetTime(), 0u);
  PlayerClose();
  EXPECT_FALSE(player_state.running);
  EXPECT_EQ(PlayerGetState(), PlayerStateClosed);
  EXPECT_EQ(PlayerOpenFile(TestDataPath("sweep-saw.sid").c_str(), 1, 0), 0);
  EXPECT_EQ(PlayerGetState(), PlayerStateNoDevice);
  PlayerClose();
  // The SDK's example says why and ends, rather than waiting for time
  // that never passes.
  DWORD exit_code;
  ASSERT_TRUE(RunSiblingProgram("quavette_dll_play.exe", "\"" + TestDataPath("sweep-saw.sid") + "\" 3", &exit_code));
  EXPECT_EQ(exit_code, 1u);
  EXPECT_EQ(CaptureFrameCount(), 0u);
}

}  // namespace
