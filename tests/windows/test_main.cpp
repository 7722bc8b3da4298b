// The Windows player tests. Run by run_windows_tests.py, which gives each
// case its own capture file; with --write-fixtures FOLDER the program only
// writes the fixture tunes and the list of renders they are compared with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform.h"

#include "fixture_tunes.h"

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-fixtures") == 0) {
    // Opening the device once, before the cases start side by side, lets
    // the new prefix set up its audio devices without a race between them.
    HWAVEOUT device = nullptr;
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR) {
      waveOutClose(device);
    }
    return WriteFixtures(argv[2]) ? 0 : 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // The verdict is in. Now and then, under Wine, the process failed in its
  // sound driver's teardown after every case had passed; each case ends
  // its player, so nothing is left to tear down that the cases check.
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), (UINT)result);
  return result;
}
