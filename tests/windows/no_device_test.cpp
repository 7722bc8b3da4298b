// Run with a sound configuration whose default device does not exist.
#include "fixture_tunes.h"
#include "player_harness.h"

namespace {

TEST_F(PlayerTest, WithoutADeviceEverythingStaysResponsiveAndSilent) {
  // The condition of this case: the wave mapper cannot open an output.
  HWAVEOUT probe = nullptr;
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  const MMRESULT opened = waveOutOpen(&probe, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
  if (opened == MMSYSERR_NOERROR) waveOutClose(probe);
  ASSERT_NE(opened, (MMRESULT)MMSYSERR_NOERROR) << "a device opened after all";

  const std::vector<uint8_t> sweep = SweepTune(0x20);
  OpenImage(sweep, true, 0);
  ASSERT_TRUE(player_state.running);
  ASSERT_TRUE(WaitForOutputStarted());
  EXPECT_EQ(player_state.wave_out, nullptr);
  PlayerPause();
  PlayerResume();
  PlayerStop();
  EXPECT_TRUE(RingHoldsSongStart(ReadRender("sweep-saw-2.wav")));
  PlayerPlay();
  PlayerSelectSong(2);
  EXPECT_TRUE(RingHoldsSongStart(ReadRender("sweep-saw-3.wav")));
  OpenImage(sweep, false, 0);
  ASSERT_TRUE(WaitForOutputStarted());
  PlayerClose();
  EXPECT_FALSE(player_state.running);
  EXPECT_EQ(CaptureFrameCount(), 0u);
}

}  // namespace
