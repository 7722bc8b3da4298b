#include "tune_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A PSID image is its header, two load-address bytes and at most 64 KiB of
// data; anything much larger is not a tune.
const size_t kMaxTuneBytes = 1024 * 1024;

}  // namespace

bool ReadRegularFile(const std::string &path, size_t limit, const std::string &too_large, std::string &bytes,
                     std::string &error) {
  bytes.clear();
#ifdef _WIN32
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = "cannot read " + path + ": not a regular file";
    return false;
  }
  FILE *f = std::fopen(path.c_str(), "rb");
#else
  // Opened without waiting, so a pipe with no writer cannot hold up the
  // open, and checked on the descriptor itself, so nothing can be swapped
  // in between the check and the read: a pipe or a device would block the
  // read for ever, or never end.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "cannot read " + path + ": not a regular file";
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *f = fdopen(fd, "rb");
  if (!f) close(fd);
#endif
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= limit) bytes.append(chunk, got);
  const bool failed = std::ferror(f) != 0;
  const int read_errno = errno;
  std::fclose(f);
  if (failed) {
    error = "cannot read " + path + ": " + std::strerror(read_errno);
  } else if (bytes.size() > limit) {
    error = path + " is too large to be " + too_large;
  }
  return !failed && bytes.size() <= limit;
}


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
  std::string bytes;
  error.clear();
  if (!ReadRegularFile(path, kMaxTuneBytes, "a PSID tune", bytes, error)) return false;
  return CheckTuneImage(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), use, tune, error);
}
