// Reading and checking tune files: what is taken for playing, for showing,
// and the one-line refusal, naming the file, of everything else.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "psid_image.h"
#include "scratch_path.h"
#include "tune_file.h"

namespace {

// Puts images into temporary files and runs ReadTuneFile on them for its two uses, Play and Show.
// WithMagic builds an image that differs between calls only in its first four bytes, and the tests
// use it whole or cut short. WriteFile stores the bytes under a ScratchPath name and returns the
// path, which the tests then look for in the error text. Each test deletes its files after use.
std::string WriteFile(const std::string &name, const std::vector<uint8_t> &bytes) {
  const std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  return path;
}

// Exactly four bytes of the magic are copied, without a terminating zero, so the argument must
// have at least four. The song count of 3 and the speed of 2 are what the header test expects
// back.
std::vector<uint8_t> WithMagic(const char *magic) {
  fixture::Psid p;
  std::memcpy(p.magic, magic, 4);
  p.songs = 3;
  p.speed = 0x2;
  p.data = {0x60};
  return fixture::Build(p);
}

TEST(TuneFile, APsidImageIsReadWithItsHeader) {
  const std::vector<uint8_t> image = WithMagic("PSID");
  const std::string path = WriteFile("quavette-tune-file.sid", image);
  Tune tune;
  std::string error;
  ASSERT_TRUE(ReadTuneFile(path, TuneUse::Play, tune, error)) << error;
  EXPECT_EQ(tune.name, path);
  EXPECT_EQ(tune.image, image);
  EXPECT_EQ(tune.header.songs, 3);
  EXPECT_EQ(tune.header.speed, 2u);
  EXPECT_FALSE(IsRsid(tune.header));
  std::remove(path.c_str());
}

TEST(TuneFile, RsidIsShownButNotPlayed) {
  const std::string path = WriteFile("quavette-tune-file-rsid.sid", WithMagic("RSID"));
  Tune tune;
  std::string error;
  EXPECT_FALSE(ReadTuneFile(path, TuneUse::Play, tune, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("RSID"), std::string::npos) << error;
  EXPECT_NE(error.find("full C64"), std::string::npos) << error;
  // The same file is read again, so only the use decides between refusal and success.
  ASSERT_TRUE(ReadTuneFile(path, TuneUse::Show, tune, error)) << error;
  EXPECT_TRUE(IsRsid(tune.header));
  std::remove(path.c_str());
}

TEST(TuneFile, EverythingElseIsRefusedInOneLineNamingTheFile) {
  const std::vector<uint8_t> good = WithMagic("PSID");
  std::vector<uint8_t> short_offset = good;
  // A version 2 PSID header takes 0x7C bytes, so 0x7D leaves a single byte after it, too few for a
  // two-byte load address.
  short_offset.resize(0x7D);
  const std::string text = "# README\nNot a tune at all, but longer than a PSID header is. " + std::string(200, 'x');
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *says;
  } cases[] = {
      {"empty", {}, "does not start with \"PSID\""},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), "does not start with \"PSID\""},
      {"other magic", WithMagic("XXXX"), "does not start with \"PSID\""},
      {"lower-case magic", WithMagic("psid"), "does not start with \"PSID\""},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 0x40), "too short"},
      {"no load address", short_offset, "too short"},
      {"too large", std::vector<uint8_t>(2 * 1024 * 1024, 0), "too large"},
  };
  // The messages also fix which complaint wins. The empty file is refused for its magic, not as
  // too short, and the 2 MiB of zeros as too large, although its magic is wrong too.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFile("quavette-tune-file-bad.sid", c.bytes);
    for (TuneUse use : {TuneUse::Play, TuneUse::Show}) {
      // Fresh for each call, so that no message from the call before can satisfy the checks.
      Tune tune;
      std::string error;
      EXPECT_FALSE(ReadTuneFile(path, use, tune, error));
      EXPECT_EQ(error.rfind(path, 0), 0u) << error;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::remove(path.c_str());
  }
  Tune tune;
  std::string error;
  const std::string missing = ScratchPath("no-such-tune.sid");
  EXPECT_FALSE(ReadTuneFile(missing, TuneUse::Play, tune, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_FALSE(ReadTuneFile(::testing::TempDir(), TuneUse::Play, tune, error)) << "a folder";
#ifndef _WIN32
  // A pipe nobody writes to would block the read for ever; a device would
  // not end.
  const std::string fifo = ScratchPath("pipe.sid");
  // mkfifo fails if the name exists, so anything left under it by an earlier run has to go first.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadTuneFile(fifo, TuneUse::Play, tune, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  std::remove(fifo.c_str());
  EXPECT_FALSE(ReadTuneFile("/dev/zero", TuneUse::Play, tune, error));
#endif
}

}  // namespace
