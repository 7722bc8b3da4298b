// Times as the tools take them: every accepted form to the exact sample,
// the refused ones, and the display forms.
#include <gtest/gtest.h>

#include "tune_time.h"

namespace {

TEST(TuneTime, EveryFormParsesToTheNearestSample) {
  struct Case {
    const char *text;
    uint64_t samples;
  } cases[] = {
      {"0", 0},
      {"90", 3969000},
      {"180", 7938000},
      {"2.25", 99225},
      {"2.5", 110250},
      {"0.7", 30870},        // 0.7 * 44100 falls below in binary floating point
      {"2.3", 101430},
      {"1:30", 3969000},
      {"1:30.5", 3991050},
      {"0:07", 308700},
      {"1:36.250", 4244625},
      {"1:02:03", 164184300},
      {"1:02:03.001", 164184344},  // 44.1 rounds down
      {"0.00001", 0},              // 0.441 rounds down
      {"0.00002", 1},              // 0.882 rounds up
      {"0.000011338", 1},          // 0.50000058 rounds up
      {"0.000011337", 0},          // 0.49996 rounds down
      {"123456789", 123456789ull * 44100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t samples = 12345;
    ASSERT_TRUE(ParseTuneTime(c.text, samples));
    EXPECT_EQ(samples, c.samples);
  }
}

TEST(TuneTime, MalformedTimesAreRefusedAndLeaveTheValue) {
  const char *cases[] = {"",     "-1",     "1.",    ".5",    "1:",   ":30",   "1:60",  "1:60:00",
                         "1:2:3:4", "1,5",  " 1",    "1 ",    "1e3",  "0x10",  "1:30.", "1:-3",
                         "+5",   "1.2.3",  "1234567890", "1:1.5.5",
                         "0.0000113378684807"};  // the last: ten fraction digits
  for (const char *text : cases) {
    SCOPED_TRACE(text);
    uint64_t samples = 777;
    EXPECT_FALSE(ParseTuneTime(text, samples));
    EXPECT_EQ(samples, 777u);
  }
}

TEST(TuneTime, FormatsForDisplay) {
  struct Case {
    uint64_t samples;
    const char *whole, *exact;
  } cases[] = {
      {0, "0:00", "0:00"},
      {44099, "0:00", "0:01"},  // 999.98 ms rounds to a whole second
      {99225, "0:02", "0:02.250"},
      {7938000, "3:00", "3:00"},
      {4244625, "1:36", "1:36.250"},
      {3600 * 44100 - 1, "59:59", "1:00:00"},
      {164184300, "1:02:03", "1:02:03"},
      {36000ull * 44100 * 10, "100:00:00", "100:00:00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.samples);
    EXPECT_EQ(FormatTuneTime(c.samples), c.whole);
    EXPECT_EQ(FormatTuneTimeExact(c.samples), c.exact);
  }
}

TEST(TuneTime, ExactFormReadsBackToTheSameMillisecond) {
  for (uint64_t ms : {1ull, 250ull, 999ull, 61001ull, 3599999ull, 3600001ull}) {
    uint64_t samples = 0;
    ASSERT_TRUE(ParseTuneTime(FormatTuneTimeExact(ms * 441 / 10), samples)) << ms;
    EXPECT_EQ((samples * 1000 * 2 + 44100) / 88200, ms);
  }
}

}  // namespace
