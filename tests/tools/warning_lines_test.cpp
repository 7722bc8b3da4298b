// One line per warning the engine raised, none for a tune that plays as it
// should, and --compatible named exactly where it would help.
#include <gtest/gtest.h>

#include <string>

#include "warning_lines.h"

namespace {

TEST(WarningLines, OneLinePerWarningNamingTheCompatibleMachineWhereItHelps) {
  struct Case {
    const char *what;
    QuavetteWarnings warnings;  // undocumented, cut off, start song 0, CIA at 50 Hz
    std::vector<std::string> words;  // in order, one a line
    std::vector<bool> names_compatible;
  } cases[] = {
      {"a tune that plays as it should", {0, 0, 0, 0}, {}, {}},
      {"start song 0", {0, 0, 1, 0}, {"start song is 0"}, {true}},
      {"CIA timing at 50 Hz", {0, 0, 0, 1}, {"CIA timer"}, {true}},
      {"undocumented opcodes, with their count", {3000, 0, 0, 0}, {"3000 executed"}, {true}},
      {"a cut-off alone: the compatible machine would not help", {0, 2, 0, 0}, {"bound in 2 calls"}, {false}},
      {"a cut-off after undocumented opcodes", {7, 1, 0, 0}, {"no-ops", "bound in 1 call"}, {true, true}},
      {"all four", {1, 1, 1, 1}, {"start song", "CIA", "no-ops", "bound"}, {true, true, true, true}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = WarningLines(c.warnings);
    ASSERT_EQ(lines.size(), c.words.size());
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_NE(lines[i].find(c.words[i]), std::string::npos) << lines[i];
      EXPECT_EQ(lines[i].find("--compatible") != std::string::npos, c.names_compatible[i]) << lines[i];
      EXPECT_EQ(lines[i].find('\n'), std::string::npos);
    }
  }
}

}  // namespace
