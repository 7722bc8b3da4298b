// Reading a tune file and deciding whether the player can take it: a PSID
// image with its whole header and data offset. An RSID tune is recognised
// but refused for playing: it needs a full C64 (interrupts, CIA timers),
// which this player does not emulate. Every refusal is one line that names
// the file.
#ifndef QUAVETTE_TOOLS_COMMON_TUNE_FILE_H
#define QUAVETTE_TOOLS_COMMON_TUNE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "quavette.h"

struct Tune {
  std::string name;            // the path as given, for messages
  std::vector<uint8_t> image;  // the whole file
  QuavetteHeader header;
};

enum class TuneUse {
  Play,  // a PSID image only
  Show,  // a PSID or RSID image, for showing its header
};

// Reads a whole regular file of at most `limit` bytes; false with a
// one-line message that names it and gives the system's reason ("is too
// large to be " + too_large past the limit). Pipes, devices and folders
// are refused without waiting on them.
bool ReadRegularFile(const std::string &path, size_t limit, const std::string &too_large, std::string &bytes,
                     std::string &error);

// Reads the file and checks it for `use`; false with a message otherwise.
bool ReadTuneFile(const std::string &path, TuneUse use, Tune &tune, std::string &error);

// The same checks for an image already in memory (the built-in tune).
bool CheckTuneImage(const std::string &name, std::vector<uint8_t> image, TuneUse use, Tune &tune,
                    std::string &error);

bool IsRsid(const QuavetteHeader &header);

// The songs the player can start: the low byte of the header's count, as
// the loader reads it.
unsigned PlayableSongs(const QuavetteHeader &header);

#endif
