#include "tune_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// A PSID image is its header, two load-address bytes and at most 64 KiB of
// data; anything much larger is not a tune.
const size_t kMaxTuneBytes = 1024 * 1024;

bool ReadBytes(const std::string &path, std::vector<uint8_t> &out, std::string &error) {
  // A pipe or a device would block the open or the read for ever, or never
  // end: a tune is a file on a disk.
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = "cannot read " + path + ": not a regular file";
    return false;
  }
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && out.size() <= kMaxTuneBytes) {
    out.insert(out.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(f) != 0;
  const int read_errno = errno;
  std::fclose(f);
  if (failed) {
    error = "cannot read " + path + ": " + std::strerror(read_errno);
  } else if (out.size() > kMaxTuneBytes) {
    error = path + " is too large to be a PSID tune";
  }
  return error.empty();
}

}  // namespace

bool IsRsid(const QuavetteHeader &header) { return std::memcmp(header.magic, "RSID", 4) == 0; }

unsigned PlayableSongs(const QuavetteHeader &header) { return header.songs & 0xFF; }

bool CheckTuneImage(const std::string &name, std::vector<uint8_t> image, TuneUse use, Tune &tune,
                    std::string &error) {
  const bool psid = image.size() >= 4 && std::memcmp(image.data(), "PSID", 4) == 0;
  const bool rsid = image.size() >= 4 && std::memcmp(image.data(), "RSID", 4) == 0;
  if (!psid && !rsid) {
    error = name + " is not a PSID tune: it does not start with \"PSID\"";
    return false;
  }
  if (rsid && use == TuneUse::Play) {
    error = name + " is an RSID tune: RSID tunes need a full C64 (interrupts, CIA timers), "
                   "which this player does not emulate";
    return false;
  }
  if (image.size() > UINT32_MAX || !PlayerValidateImage(image.data(), (uint32_t)image.size()) ||
      !QuavetteReadHeader(image.data(), (uint32_t)image.size(), &tune.header)) {
    error = name + " is not a PSID tune: too short for its header and data offset";
    return false;
  }
  tune.name = name;
  tune.image = std::move(image);
  return true;
}

bool ReadTuneFile(const std::string &path, TuneUse use, Tune &tune, std::string &error) {
  std::vector<uint8_t> image;
  error.clear();
  if (!ReadBytes(path, image, error)) return false;
  return CheckTuneImage(path, std::move(image), use, tune, error);
}
