// The library as a C program sees it: the public header alone, linked with
// the C compiler against the static library and winmm.
#include <string>

#include "player_harness.h"

namespace {

std::string SiblingProgram(const char *name) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

TEST(CInterface, AProgramInCPlaysATune) {
  std::string command = "\"" + SiblingProgram("quavette_c_player.exe") + "\" \"" +
                        TestDataPath("sweep-saw.sid") + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << command;
  const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  ASSERT_EQ(exit_code, 0u);
  // The program plays for three seconds of real time; one is asked for.
  EXPECT_TRUE(CaptureHasSongFrom(0, ReadRender("sweep-saw-2.wav"), Seconds(1)));
}

}  // namespace
