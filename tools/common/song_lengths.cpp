/*
 * Reads a song-length database into a map from MD5 to times in samples, and looks a tune up by
 * hashing its whole image. Loading splits the text into lines, and a line adds either one complete
 * entry or nothing. Keys are lowercased both when stored and when looked up, so the case on either
 * side does not matter. A second load adds to what the map already holds.
 */
#include "song_lengths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "md5_digest.h"
#include "tune_file.h"
#include "tune_time.h"

namespace {

// The full database of a large collection is a few megabytes.
const size_t kMaxDatabaseBytes = 64u * 1024 * 1024;

bool IsHexKey(const std::string &key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string Lower(std::string text) {
  for (char &c : text) {
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  }
  return text;
}

// One time of a line: "3:29", "1:36.250", "3:29(G)".
bool ParseLengthToken(std::string token, uint64_t &samples) {
  const size_t open = token.find('(');
  // "3:29(G)" is cut to "3:29", while "3:29(G" is refused.
  if (open != std::string::npos) {
    if (token.back() != ')') return false;
    token.resize(open);
  }
  // Database times always have a minute field.
  return token.find(':') != std::string::npos && ParseTuneTime(token, samples);
}

}  // namespace

bool SongLengths::Load(const std::string &path, std::string &error) {
  std::string text;
  error.clear();
  if (!ReadRegularFile(path, kMaxDatabaseBytes, "a song-length database", text, error)) return false;
  Parse(text);
  return true;
}

void SongLengths::Parse(const std::string &text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ParseLine(line);
    start = end + 1;
  }
}

void SongLengths::ParseLine(const std::string &line) {
  if (line.empty() || line[0] == ';' || line[0] == '[') return;
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  const std::string key = Lower(line.substr(0, equals));
  // The first line that reads as a whole wins: a broken one adds nothing, so a later line for the
  // same MD5 can still count.
  if (!IsHexKey(key) || entries_.count(key)) return;
  std::vector<uint64_t> lengths;
  size_t at = equals + 1;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      at++;
      continue;
    }
    size_t stop = line.find_first_of(" \t", at);
    if (stop == std::string::npos) stop = line.size();
    uint64_t samples;
    // One bad time drops the whole line, since leaving out just that time would shift the later
    // songs' times to the wrong numbers.
    if (!ParseLengthToken(line.substr(at, stop - at), samples)) return;
    lengths.push_back(samples);
    at = stop;
  }
  if (!lengths.empty()) entries_.emplace(key, std::move(lengths));
}

const std::vector<uint64_t> *SongLengths::Find(const std::string &md5) const {
  const auto it = entries_.find(Lower(md5));
  return it == entries_.end() ? nullptr : &it->second;
}

uint64_t SongLengths::SongLength(const uint8_t *image, size_t size, unsigned song) const {
  // Saves hashing the image when there is nothing to find.
  if (entries_.empty()) return 0;
  const std::vector<uint64_t> *lengths = Find(Md5Hex(image, size));
  return lengths && song < lengths->size() ? (*lengths)[song] : 0;
}

std::string SongLengthsPath(const std::string &given) {
  if (!given.empty()) return given;
  const char *base = std::getenv("HVSC_BASE");
  if (!base || !*base) return "";
  std::string path = base;
  if (path.back() != '/') path += '/';
  return path + "DOCUMENTS/Songlengths.md5";
}

bool LoadToolSongLengths(const std::string &given, SongLengths &db, std::string &error, std::string &warning) {
  const std::string path = SongLengthsPath(given);
  if (path.empty()) return true;
  std::string why;
  if (db.Load(path, why)) return true;
  // A file the user named must load; the default one may fail with a warning.
  if (!given.empty()) {
    error = why;
    return false;
  }
  warning = why + " (named by HVSC_BASE); going on without song lengths";
  return true;
}
