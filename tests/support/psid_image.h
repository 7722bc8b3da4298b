// PSID images for tests and tools, built in memory field by field: the
// one builder of the format in C++, for every test tree.
//
// PSID header fields are big-endian; the load address at the head of the
// data block is little-endian. Both are written with shifts here, so a
// loader that swaps either byte order reads the wrong value. Nothing here
// depends on the player, so programs linked against either library use it.
#ifndef QUAVETTE_TESTS_PSID_IMAGE_H
#define QUAVETTE_TESTS_PSID_IMAGE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fixture {

struct Psid {
  char magic[5] = "PSID";
  uint16_t version = 2;
  uint8_t data_offset = 0x7C;      // where the data block starts; written at 0x07
  uint8_t data_offset_high = 0;    // written at 0x06, never read by the loader
  uint16_t header_load = 0;        // the header's own load field, read by the compatible machine only
  uint16_t init = 0x1000;
  uint16_t play = 0x1003;
  uint16_t songs = 1;
  uint16_t start_song = 1;
  uint32_t speed = 0;
  std::string name = "Fixture";
  std::string author = "Quavette tests";
  std::string copyright = "2026";
  uint16_t load = 0x1000;          // the data block's little-endian load address
  std::vector<uint8_t> data;       // tune data, placed at `load`
};

inline void PutBig16(std::vector<uint8_t> &image, size_t at, uint32_t value) {
  image[at] = (uint8_t)(value >> 8);
  image[at + 1] = (uint8_t)value;
}

inline void PutText(std::vector<uint8_t> &image, size_t at, const std::string &text) {
  for (size_t i = 0; i < 32 && i < text.size(); i++) image[at + i] = (uint8_t)text[i];
}

inline std::vector<uint8_t> Build(const Psid &p) {
  std::vector<uint8_t> image(0x76, 0);
  for (int i = 0; i < 4; i++) image[i] = (uint8_t)p.magic[i];
  PutBig16(image, 0x04, p.version);
  image[0x06] = p.data_offset_high;
  image[0x07] = p.data_offset;
  PutBig16(image, 0x08, p.header_load);
  PutBig16(image, 0x0A, p.init);
  PutBig16(image, 0x0C, p.play);
  PutBig16(image, 0x0E, p.songs);
  PutBig16(image, 0x10, p.start_song);
  PutBig16(image, 0x12, p.speed >> 16);
  PutBig16(image, 0x14, p.speed & 0xFFFF);
  PutText(image, 0x16, p.name);
  PutText(image, 0x36, p.author);
  PutText(image, 0x56, p.copyright);
  // A data block that starts inside the header (a hostile offset)
  // overwrites header bytes, as it would in a file.
  const std::vector<uint8_t> block = [&] {
    std::vector<uint8_t> b{(uint8_t)p.load, (uint8_t)(p.load >> 8)};  // low byte first
    b.insert(b.end(), p.data.begin(), p.data.end());
    return b;
  }();
  if (p.data_offset >= 0x76) image.resize(p.data_offset, 0);
  if (image.size() < p.data_offset + block.size()) image.resize(p.data_offset + block.size(), 0);
  std::memcpy(image.data() + p.data_offset, block.data(), block.size());
  return image;
}

}  // namespace fixture

#endif
