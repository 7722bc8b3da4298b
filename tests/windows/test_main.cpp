// The Windows player tests. Run by run_windows_tests.py, which gives each
// case its own capture file; with --write-fixtures FOLDER the program only
// writes the fixture tunes and the list of renders they are compared with.
#include <gtest/gtest.h>

#include <cstring>

#include "fixture_tunes.h"

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-fixtures") == 0) {
    return WriteFixtures(argv[2]) ? 0 : 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
