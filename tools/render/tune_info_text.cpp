#include "tune_info_text.h"

#include <algorithm>
#include <cstdio>

#include "header_text.h"
#include "md5_digest.h"
#include "owned_engine.h"
#include "quavette.h"
#include "sound_setting.h"
#include "tune_time.h"

namespace {

// The demo's info panel, line for line, but for the header's third text,
// which the tools call "Released" as every page of the tools does.
std::string PanelText(const TuneInfo &t) {
  const unsigned blocks = t.data_size / 256 + (t.data_size % 256 ? 1 : 0);
  char text[256];
  std::snprintf(text, sizeof text,
                " Load addr :\t$%04X\n Init addr :\t$%04X\n Play addr :\t$%04X\n"
                " Data size:\t%u bytes (%u blocks)\n Num songs :\t%u\n Default song :\t%u\n",
                t.load_address, t.init_address, t.play_address, (unsigned)t.data_size, blocks,
                (unsigned)t.song_count, (unsigned)t.default_song);
  return text + (" Name :\t\t" + HeaderTextUtf8(t.name) + "\n Author :\t" + HeaderTextUtf8(t.author) +
                 "\n Released :\t" + HeaderTextUtf8(t.copyright) + "\n");
}

// Bits 2-3 (clock) and 4-5 (chip model) of a version 2+ header: 0 unknown,
// 1 and 2 one kind each, 3 both.
const char *FlagPair(unsigned bits, const char *one, const char *two, const char *both) {
  switch (bits & 3) {
    case 1: return one;
    case 2: return two;
    case 3: return both;
    default: return "not given";
  }
}

// Bit n of the speed word is song n + 1; songs above 32 share bit 31.
bool SongUsesCiaTimer(const QuavetteHeader &h, unsigned song) { return h.speed >> (song < 32 ? song : 31) & 1; }

std::string SongLines(const Tune &tune, const SongLengths &db) {
  std::string lines;
  // A PSID tune has at most 256 songs; a hostile count is not listed further.
  const unsigned songs = std::min<unsigned>(tune.header.songs, 256);
  const std::vector<uint64_t> *lengths =
      db.Size() ? db.Find(Md5Hex(tune.image.data(), tune.image.size())) : nullptr;
  for (unsigned s = 0; s < songs; s++) {
    char text[80];
    const bool known = lengths && s < lengths->size() && (*lengths)[s];
    std::snprintf(text, sizeof text, " Song %u :\t%s, %s\n", s + 1, SongUsesCiaTimer(tune.header, s) ? "CIA" : "VBI",
                  known ? FormatTuneTimeExact((*lengths)[s]).c_str() : "length not known");
    lines += text;
  }
  return lines;
}

}  // namespace

std::string TuneInfoText(const Tune &tune, const SongLengths &db, uint8_t machine, uint8_t chip) {
  Engine engine;
  QuavetteEngineSetMachine(engine.get(), machine);
  QuavetteEngineSetChip(engine.get(), chip);
  // The loader takes PSID images only; an RSID tune's header is laid out
  // alike, so it is shown as the loader would read it.
  std::vector<uint8_t> image = tune.image;
  if (IsRsid(tune.header)) image[0] = 'P';
  QuavetteEngineLoad(engine.get(), image.data(), (uint32_t)image.size());
  const TuneInfo &tune_info = *QuavetteEngineTuneInfo(engine.get());
  const QuavetteHeader &h = tune.header;
  char text[256];
  std::string info = PanelText(tune_info) + "\n";
  std::snprintf(text, sizeof text, " Format :\t%.4s version %u%s\n", h.magic, (unsigned)h.version,
                IsRsid(h) ? " (needs a full C64: not rendered)" : "");
  info += text;
  if (h.version >= 2) {
    info += std::string(" Clock :\t") + FlagPair(h.flags >> 2, "PAL", "NTSC", "PAL and NTSC") + "\n";
    info += std::string(" Chip :\t\t") + FlagPair(h.flags >> 4, "6581", "8580", "6581 and 8580") + "\n";
  }
  info += SoundLines(h, chip);
  // What the loader places: the bytes after the load address, cut at $FFFF
  // (data_size alone is modulo 64 KiB).
  const bool load_from_header = machine == PlayerMachineCompatible && h.load_address != 0;
  const uint32_t data_start = (h.data_offset & 0xFF) + (load_from_header ? 0 : 2);
  const uint32_t placed =
      std::min<uint32_t>((uint32_t)tune.image.size() - data_start, 0x10000u - tune_info.load_address);
  if (placed) {
    std::snprintf(text, sizeof text, " Data range :\t$%04X-$%04X\n", tune_info.load_address,
                  (unsigned)(tune_info.load_address + placed - 1));
  } else {
    std::snprintf(text, sizeof text, " Data range :\tnone\n");
  }
  info += text;
  info += " MD5 :\t\t" + Md5Hex(tune.image.data(), tune.image.size()) + "\n";
  return info + SongLines(tune, db);
}
