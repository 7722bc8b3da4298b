// Files of a test in the temporary folder, named for this process alone, so
// that test runs of several build trees at once do not meet.
#ifndef QUAVETTE_TESTS_TOOLS_SCRATCH_PATH_H
#define QUAVETTE_TESTS_TOOLS_SCRATCH_PATH_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string ScratchPath(const std::string &name) {
  return ::testing::TempDir() + "/quavette-" + std::to_string(getpid()) + "-" + name;
}

#endif
