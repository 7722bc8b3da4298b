// A song-length database in the Songlengths.md5 format that tune
// collections ship:
//
//   [Database]
//   ; /MUSICIANS/X/Someone/Tune.sid
//   0123456789abcdef0123456789abcdef=3:29 1:36.250 0:07
//
// One line per tune file, keyed by the MD5 of the whole file, then one
// time per song in order (m:ss or m:ss.fff; an attribute in parentheses
// after a time, as older databases write, is ignored). The file is
// untrusted: a line that does not read as a whole is skipped.
#ifndef QUAVETTE_TOOLS_COMMON_SONG_LENGTHS_H
#define QUAVETTE_TOOLS_COMMON_SONG_LENGTHS_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SongLengths {
 public:
  // Reads a database file. False, with a one-line message naming it, when
  // it cannot be read or is too large to be one.
  bool Load(const std::string &path, std::string &error);
  // Adds the entries of a database's text; the first line for an MD5 wins.
  void Parse(const std::string &text);

  // The songs' lengths in samples (0 where the database gives 0:00) for
  // the file with this MD5 (hex, either case); null when it is not listed.
  const std::vector<uint64_t> *Find(const std::string &md5) const;
  // The length of one song (0-based) of a tune image; 0 when not known.
  uint64_t SongLength(const uint8_t *image, size_t size, unsigned song) const;
  size_t Size() const { return entries_.size(); }

 private:
  void ParseLine(const std::string &line);
  std::unordered_map<std::string, std::vector<uint64_t>> entries_;
};

// Where the database is: `given` when not empty, else
// $HVSC_BASE/DOCUMENTS/Songlengths.md5 when HVSC_BASE is set, else "".
std::string SongLengthsPath(const std::string &given);

// The database a tool uses: the file `given` (false with a message when it
// cannot be read), else the collection's own under HVSC_BASE (a `warning`
// when it cannot be read, and no lengths), else none.
bool LoadToolSongLengths(const std::string &given, SongLengths &db, std::string &error, std::string &warning);

#endif
