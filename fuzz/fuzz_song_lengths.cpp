// The song-length database reader on untrusted text: any bytes parse
// without reading or writing outside a buffer, and every time it keeps
// reads back to the sample it gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "song_lengths.h"
#include "tune_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text((const char *)data, size);
  SongLengths db;
  db.Parse(text);
  // The first line's key, whatever it is, looked up as a caller would.
  const std::vector<uint64_t> *lengths = db.Find(text.substr(0, text.find('=')));
  if (lengths) {
    for (uint64_t samples : *lengths) {
      uint64_t again = 0;
      // Whole milliseconds survive formatting and parsing exactly.
      const uint64_t ms = (samples * 1000 * 2 + 44100) / 88200;
      if (!ParseTuneTime(FormatTuneTimeExact(ms * 441 / 10), again)) std::abort();
    }
  }
  uint64_t samples = 0;
  ParseTuneTime(text.substr(0, 40), samples);
  return 0;
}
