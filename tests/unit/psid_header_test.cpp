// The whole header as a tool shows it: big-endian fields, the version 2+
// fields only where the header has them.
#include <gtest/gtest.h>

#include <vector>

#include "test_engine.h"

namespace {

// Builds a header of data_offset bytes and two bytes after it, zero where nothing is set.
// Neighbouring field bytes mostly differ, so a swapped byte order changes the value: songs is 01
// 02, which read the other way round would be 0x0201.
std::vector<uint8_t> Header(uint16_t version, uint16_t data_offset) {
  std::vector<uint8_t> h(data_offset + 2, 0);
  const uint8_t fixed[] = {'R', 'S', 'I', 'D', 0, (uint8_t)version, (uint8_t)(data_offset >> 8),
                           (uint8_t)data_offset, 0x10, 0x00, 0x10, 0x03, 0x10, 0x06, 0x01, 0x02,
                           0x00, 0x03, 0x80, 0x00, 0x00, 0x05};
  std::copy(std::begin(fixed), std::end(fixed), h.begin());
  // These six bytes fill 0x76 to 0x7B. With a data offset of 0x76 the vector holds only 0x78
  // bytes, and the copy would run past its end.
  if (data_offset >= 0x7C) {
    const uint8_t later[] = {0x00, 0x24, 0x20, 0x08, 0x42, 0x50};
    std::copy(std::begin(later), std::end(later), h.begin() + 0x76);
  }
  return h;
}

TEST(QuavetteHeader, ReadsEveryFieldBigEndian) {
  const std::vector<uint8_t> image = Header(4, 0x7C);
  QuavetteHeader h;
  ASSERT_EQ(QuavetteReadHeader(image.data(), (uint32_t)image.size(), &h), 1);
  EXPECT_EQ(std::string(h.magic, 4), "RSID");
  EXPECT_EQ(h.version, 4);
  EXPECT_EQ(h.data_offset, 0x7C);
  EXPECT_EQ(h.load_address, 0x1000);
  EXPECT_EQ(h.init_address, 0x1003);
  EXPECT_EQ(h.play_address, 0x1006);
  EXPECT_EQ(h.songs, 0x0102);
  EXPECT_EQ(h.start_song, 3);
  EXPECT_EQ(h.speed, 0x80000005u);
  EXPECT_EQ(h.flags, 0x24);
  EXPECT_EQ(h.start_page, 0x20);
  EXPECT_EQ(h.page_length, 0x08);
  EXPECT_EQ(h.second_sid, 0x42);
  EXPECT_EQ(h.third_sid, 0x50);
}

// Each 0x7C image carries 0x42 and 0x50 at the chip bytes, so an expected zero means that the
// reader passed over a byte that is there, going by the version.
TEST(QuavetteHeader, LaterFieldsOnlyWhereTheVersionHasThem) {
  struct Case {
    uint16_t version, data_offset;
    uint16_t flags;
    uint8_t second_sid, third_sid;
  } cases[] = {
      {1, 0x76, 0, 0, 0},       // version 1: no fields after the texts
      {2, 0x7C, 0x24, 0, 0},    // version 2: flags and pages, no second chip
      {3, 0x7C, 0x24, 0x42, 0}, // version 3: a second chip
      {2, 0x76, 0, 0, 0},       // a version 2 header whose data starts early
  };
  for (const Case &c : cases) {
    const std::vector<uint8_t> image = Header(c.version, c.data_offset);
    QuavetteHeader h;
    ASSERT_EQ(QuavetteReadHeader(image.data(), (uint32_t)image.size(), &h), 1);
    EXPECT_EQ(h.flags, c.flags) << "version " << c.version;
    EXPECT_EQ(h.second_sid, c.second_sid) << "version " << c.version;
    EXPECT_EQ(h.third_sid, c.third_sid) << "version " << c.version;
  }
}

// The vector is complete and only the size passed is too small: 0x75 is one byte less than the
// 0x76 of the shortest header. A refusal still writes the result, since h starts uninitialised and
// its version must read 0.
TEST(QuavetteHeader, RefusesAnImageShorterThanTheHeader) {
  const std::vector<uint8_t> image = Header(2, 0x7C);
  QuavetteHeader h;
  EXPECT_EQ(QuavetteReadHeader(image.data(), 0x75, &h), 0);
  EXPECT_EQ(h.version, 0);
  EXPECT_EQ(QuavetteReadHeader(nullptr, 0x100, &h), 0);
}

}  // namespace
