// The song-length database: what a line gives, which lines are skipped,
// the MD5 key of a whole file, and where the database is looked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "md5_digest.h"
#include "scratch_path.h"
#include "song_lengths.h"

namespace {

// Feeds SongLengths small database texts through Parse or Load and reads back sample counts, at
// 44100 samples a second, through Find or SongLength. Keys are 32 hex digits, either written out
// here or computed by Md5Hex from some bytes. The last two tests exercise SongLengthsPath and
// LoadToolSongLengths, which depend on the process-wide HVSC_BASE variable, so they keep its
// value, change it and put it back at the end. Files on disk get their names from ScratchPath and
// are deleted once checked.
const std::string kKeyA = "0123456789abcdef0123456789abcdef";
const std::string kKeyB = "fedcba9876543210fedcba9876543210";

TEST(SongLengths, ReadsEveryTimeOfALineInSongOrder) {
  SongLengths db;
  db.Parse("[Database]\n"
           "; /MUSICIANS/X/Someone/Tune.sid\n"
           "\n" +
           kKeyA + "=3:29 1:36.250 0:07 0:00\r\n" +
           "FEDCBA9876543210FEDCBA9876543210=1:02(G) 10:00.5(M)\n");
  ASSERT_EQ(db.Size(), 2u);
  // The section header, the comment line and the blank line add no entry, so only the two keyed
  // lines count.
  const std::vector<uint64_t> *a = db.Find(kKeyA);
  ASSERT_NE(a, nullptr);
  // 1:36.250 is 96.25 s, and 96.25 * 44100 = 4244625. The 0:00 stays as a zero entry, because
  // dropping it would shift the songs after it.
  EXPECT_EQ(*a, (std::vector<uint64_t>{209 * 44100, 4244625, 7 * 44100, 0}));
  // Keys are found whatever the case on either side.
  const std::vector<uint64_t> *b = db.Find("FEDCBA9876543210fedcba9876543210");
  ASSERT_NE(b, nullptr);
  // The (G) and (M) marks after a time are dropped, and 10:00.5 gives 600 whole seconds plus 22050
  // samples.
  EXPECT_EQ(*b, (std::vector<uint64_t>{62 * 44100, 600 * 44100 + 22050}));
}

TEST(SongLengths, MalformedLinesAreSkippedAndTheRestRead) {
  const char *bad[] = {
      "0123456789abcdef0123456789abcde=1:00",    // 31 digits
      "0123456789abcdef0123456789abcdef0=1:00",  // 33 digits
      "0123456789abcdeg0123456789abcdef=1:00",   // not hex
      "0123456789abcdef0123456789abcdef=",       // no times
      "0123456789abcdef0123456789abcdef=1:00 x", // a time that is not one
      "0123456789abcdef0123456789abcdef=1:60",
      "0123456789abcdef0123456789abcdef=90",     // no minute field
      "0123456789abcdef0123456789abcdef=1:00(G",
      "0123456789abcdef0123456789abcdef 1:00",
      "=1:00",
      "\xff\xfe\x00garbage",
  };
  for (const char *line : bad) {
    SCOPED_TRACE(line);
    SongLengths db;
    // The good line comes after the bad one, so a parser that stopped at the first bad line would
    // fail here.
    db.Parse(std::string(line) + "\n" + kKeyB + "=0:05\n");
    // One bad time drops the whole line: "1:00 x" must not leave an entry holding just the 1:00.
    EXPECT_EQ(db.Find(kKeyA), nullptr);
    ASSERT_NE(db.Find(kKeyB), nullptr);
    EXPECT_EQ(*db.Find(kKeyB), std::vector<uint64_t>{5 * 44100});
  }
}

TEST(SongLengths, TheFirstLineForAFileWins) {
  SongLengths db;
  db.Parse(kKeyA + "=0:01\n" + kKeyA + "=0:02\n");
  EXPECT_EQ(*db.Find(kKeyA), std::vector<uint64_t>{44100});
}

TEST(SongLengths, Md5IsOfTheWholeFileInLowercaseHex) {
  // The published test vectors of MD5.
  EXPECT_EQ(Md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
  const std::string abc = "abc";
  EXPECT_EQ(Md5Hex((const uint8_t *)abc.data(), abc.size()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(SongLengths, SongLengthLooksUpTheImagesMd5AndTheSong) {
  const std::string image = "not a tune, only bytes to hash";
  const std::string md5 = Md5Hex((const uint8_t *)image.data(), image.size());
  SongLengths db;
  // The key is computed from the image itself, so a lookup succeeds only if SongLength hashes
  // exactly the same bytes.
  db.Parse(md5 + "=0:10 0:20.500\n");
  const uint8_t *bytes = (const uint8_t *)image.data();
  EXPECT_EQ(db.SongLength(bytes, image.size(), 0), 441000u);
  // Songs count from 0 here, so index 1 takes the second time: 20.5 * 44100 = 904050.
  EXPECT_EQ(db.SongLength(bytes, image.size(), 1), 904050u);
  EXPECT_EQ(db.SongLength(bytes, image.size(), 2), 0u);  // more songs than times
  EXPECT_EQ(db.SongLength(bytes, image.size() - 1, 0), 0u);  // another file
}

TEST(SongLengths, LoadReadsAFileAndNamesOneItCannotRead) {
  const std::string path = ScratchPath("songlengths.md5");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load opens it.
  std::ofstream(path) << "[Database]\n" << kKeyA << "=0:03\n";
  SongLengths db;
  std::string error;
  ASSERT_TRUE(db.Load(path, error)) << error;
  EXPECT_EQ(*db.Find(kKeyA), std::vector<uint64_t>{3 * 44100});
  std::remove(path.c_str());

  SongLengths missing;
  // The path was deleted just above, so the same name now stands for a missing file.
  EXPECT_FALSE(missing.Load(path, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_FALSE(missing.Load(::testing::TempDir(), error)) << "a folder is not a database";
}

TEST(SongLengths, PathIsTheGivenFileElseTheCollectionsOwn) {
  const char *saved = std::getenv("HVSC_BASE");
  // A copy is needed because setenv may invalidate the pointer that getenv returned.
  const std::string keep = saved ? saved : "";
  setenv("HVSC_BASE", "/music/C64Music", 1);
  EXPECT_EQ(SongLengthsPath("mine.md5"), "mine.md5");
  EXPECT_EQ(SongLengthsPath(""), "/music/C64Music/DOCUMENTS/Songlengths.md5");
  // A trailing slash on the base must not give a doubled one in the result.
  setenv("HVSC_BASE", "/music/C64Music/", 1);
  EXPECT_EQ(SongLengthsPath(""), "/music/C64Music/DOCUMENTS/Songlengths.md5");
  unsetenv("HVSC_BASE");
  EXPECT_EQ(SongLengthsPath(""), "");
  if (saved) setenv("HVSC_BASE", keep.c_str(), 1);
}

TEST(SongLengths, ToolsFailOnAGivenFileButOnlyWarnOnTheCollectionsOwn) {
  const std::string base = ScratchPath("hvsc");
  const char *saved = std::getenv("HVSC_BASE");
  const std::string keep = saved ? saved : "";
  // The base folder does not exist yet, so both the given file and the collection's own are
  // missing at first.
  setenv("HVSC_BASE", base.c_str(), 1);
  SongLengths db;
  std::string error, warning;
  EXPECT_FALSE(LoadToolSongLengths(base + "/given.md5", db, error, warning));
  EXPECT_NE(error.find("given.md5"), std::string::npos) << error;
  error.clear();
  EXPECT_TRUE(LoadToolSongLengths("", db, error, warning));
  EXPECT_TRUE(error.empty());
  EXPECT_NE(warning.find(base + "/DOCUMENTS/Songlengths.md5"), std::string::npos) << warning;
  std::filesystem::create_directories(base + "/DOCUMENTS");
  std::ofstream(base + "/DOCUMENTS/Songlengths.md5") << kKeyA << "=0:09\n";
  warning.clear();
  ASSERT_TRUE(LoadToolSongLengths("", db, error, warning));
  EXPECT_TRUE(warning.empty()) << warning;
  EXPECT_EQ(*db.Find(kKeyA), std::vector<uint64_t>{9 * 44100});
  std::filesystem::remove_all(base);
  if (saved) {
    setenv("HVSC_BASE", keep.c_str(), 1);
  } else {
    unsetenv("HVSC_BASE");
  }
}

}  // namespace
