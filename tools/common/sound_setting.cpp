/*
 * Describes the sound chips a tune plays on, from its header and the chip setting. The plain
 * setting gets a short fixed answer. The others get the clock, the first chip, and then each
 * further chip the header names, either accepted or refused with the reason.
 */
#include "sound_setting.h"

#include <cstdio>

namespace {

// A header's 2-bit model field: 8580 alone gives the 8580, 0 the fallback.
const char *Model(unsigned bits, const char *otherwise) {
  bits &= 3;
  return bits == 2 ? "8580" : bits ? "6581" : otherwise;
}

}  // namespace

std::string SoundLines(const QuavetteHeader &h, uint8_t chip) {
  char text[160];
  if (chip == PlayerChipPlain) {
    std::string lines = " Sound :\tthe plain chip at the PAL rate, every VBI song at 50 Hz\n";
    const unsigned extra = (h.second_sid != 0) + (h.third_sid != 0);
    if (extra) lines += " Chips :\tone: the header's others are not played (--chip auto plays them)\n";
    return lines;
  }
  const bool ntsc = (h.flags >> 2 & 3) == 2;
  std::snprintf(text, sizeof text, " Clock played :\t%s, %s Hz, a VBI call every %s cycles\n", ntsc ? "NTSC" : "PAL",
                ntsc ? "1,022,727" : "985,248", ntsc ? "263 x 65" : "312 x 63");
  std::string lines = text;
  const char *first = chip == PlayerChip6581 ? "6581" : chip == PlayerChip8580 ? "8580" : Model(h.flags >> 4, "6581");
  lines += std::string(" Chip 1 :\t") + first + " at $D400\n";
  const uint8_t pages[2] = {h.second_sid, h.third_sid};
  unsigned used[3] = {0xD400, 0, 0}, count = 1;
  for (unsigned k = 0; k < 2; k++) {
    if (!pages[k]) continue;
    // The page byte holds the middle two digits of the address: 0x42 gives 0xD000 | 0x420 = $D420.
    const unsigned address = 0xD000 | pages[k] << 4;
    bool taken = false;
    for (unsigned j = 0; j < count; j++) taken |= used[j] == address;
    const bool playable = !(address & 0x1F) && ((address >= 0xD420 && address <= 0xD7E0) ||
                                                (address >= 0xDE00 && address <= 0xDFE0));
    if (!playable || taken) {
      std::snprintf(text, sizeof text, " Chip %u :\t$%04X refused: %s\n", k + 2, address,
                    taken ? "another chip's address" : "not in $D420-$D7E0 or $DE00-$DFE0");
      lines += text;
      continue;
    }
    // Chip 2's model is in flag bits 6-7 and chip 3's in bits 8-9; when those are 0 it follows
    // chip 1's.
    const char *model = chip == PlayerChipAuto ? Model(h.flags >> (6 + 2 * k), first) : first;
    // Numbered by the chips accepted so far, so the header's third chip is listed as chip 2 when
    // its second is absent or refused.
    std::snprintf(text, sizeof text, " Chip %u :\t%s at $%04X\n", count + 1, model, address);
    lines += text;
    used[count++] = address;
  }
  return lines;
}
