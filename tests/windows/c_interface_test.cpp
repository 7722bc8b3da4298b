// The library as a C program sees it: the public header alone, linked with
// the C compiler against the static library and winmm.
#include <string>

#include "player_harness.h"

namespace {

TEST(CInterface, AProgramInCPlaysATune) {
  DWORD exit_code;
  ASSERT_TRUE(RunSiblingProgram("quavette_c_player.exe",
                                "\"" + TestDataPath("sweep-saw.sid") + "\"", &exit_code));
  ASSERT_EQ(exit_code, 0u);
  // The program plays for three seconds of real time; one is asked for.
  EXPECT_TRUE(CaptureHasSongFrom(0, ReadRender("sweep-saw-2.wav"), Seconds(1)));
}

}  // namespace
