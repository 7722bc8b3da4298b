// Header texts: Latin-1 shown as UTF-8, cut at a zero byte or the field's
// end, and never a control character that could drive a terminal.
#include <gtest/gtest.h>

#include <cstring>

#include "header_text.h"

namespace {

TEST(HeaderText, Latin1BecomesUtf8AndControlsBecomeQuestionMarks) {
  struct Case {
    std::string latin1, utf8;
  } cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~"},
      {"J\xf6rg H\xfc" "bner", "J\xc3\xb6rg H\xc3\xbc" "bner"},
      {"\xa0\xa9\xbf\xc0\xff", "\xc2\xa0\xc2\xa9\xc2\xbf\xc3\x80\xc3\xbf"},
      {"\x1b[2Jx", "?[2Jx"},          // ESC
      {"a\x9b" "31mb", "a?31mb"},     // the one-byte CSI
      {"\x7f\x80\x9f\x01\t\n", "??????"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.latin1);
    EXPECT_EQ(Latin1ToUtf8(c.latin1), c.utf8);
  }
}

TEST(HeaderText, AFieldEndsAtItsZeroByteOrAfterThirtyTwoBytes) {
  char field[40];
  std::memset(field, 'N', sizeof field);
  EXPECT_EQ(HeaderTextUtf8(field), std::string(32, 'N'));
  field[5] = 0;
  EXPECT_EQ(HeaderTextUtf8(field), "NNNNN");
  field[0] = '\xe9';
  EXPECT_EQ(HeaderTextUtf8(field), "\xc3\xa9NNNN");
}

}  // namespace
