// quavette-render run as a program on fixture files: the WAV it writes,
// song selection, the --info text, its refusals, and that its samples are
// exactly the player's ring output for the same tune.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "psid_fixture.h"

namespace {

using fixture::Psid;

// What one run of the tool left behind: its exit status and everything it wrote to standard output
// and standard error.
struct ToolRun {
  int status;
  std::string out, err;
};

// A file that is missing or cannot be opened reads as an empty string, so callers check the size
// before they index into the result.
std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Each test works in a new folder of its own, so a check that a file does not exist cannot be
// upset by what another test wrote.
class RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = ::testing::TempDir();
    if (templ.empty() || templ.back() != '/') templ += '/';
    templ += "quavette-render-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // zero byte. If it fails, the assertion keeps the test body from running and dir_ stays empty;
    // TearDown still runs and then finds no folder to open.
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    dir_ = buffer.data();
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the files have to go first. Names that start with a
    // dot are passed over, which covers the folder's own two entries.
    if (DIR *d = opendir(dir_.c_str())) {
      while (dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') std::remove((dir_ + "/" + e->d_name).c_str());
      }
      closedir(d);
    }
    rmdir(dir_.c_str());
  }

  std::string Path(const std::string &name) const { return dir_ + "/" + name; }

  std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
    const std::string path = Path(name);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the path is handed to the tool.
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    return path;
  }

  // Runs the tool from the test's folder.
  ToolRun Tool(const std::string &args) const {
    const std::string out = Path("stdout.txt"), err = Path("stderr.txt");
    // The change of folder makes relative names, and the tool's default output name, land in the
    // test's folder. The arguments go to the shell unquoted so that it splits them; a caller with
    // a path that may contain spaces has to quote it.
    const std::string command = "cd '" + dir_ + "' && '" + QUAVETTE_RENDER_TOOL + "' " + args + " >'" + out +
                                "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // system returns a wait status, not an exit code, so it is taken apart here; -1 stands for a
    // command that did not exit normally. Both outputs are read before their files are removed.
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
  }

  std::string dir_;
};

// The string must hold four bytes from the given position. Each char is made unsigned first,
// because a signed one of 0x80 or more would spread its sign over the higher bytes: the RIFF size
// 176436 is stored as 34 B1 02 00, and B1 would spoil it. The top byte is widened before the shift
// so that it cannot overflow an int.
uint32_t Le32(const std::string &b, size_t at) {
  return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}
uint32_t Le16(const std::string &b, size_t at) { return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8; }

// Reads the 16-bit values that follow the 44-byte header, left and right in turn, so the result
// has two entries per frame. An empty or header-only file gives none.
std::vector<int16_t> Samples(const std::string &wav) {
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) samples.push_back((int16_t)Le16(wav, i));
  return samples;
}

// Init puts the song number (A + 1) into the volume and holds voice 1 at
// sustain 15; the voices have no waveform selected, so every sample is the
// song number times the same sum.
std::vector<uint8_t> VolumeIsSongTune(uint16_t songs, uint16_t start_song) {
  // CLC matters because ADC adds the carry as well, and a carry left set would make the song
  // number one too high. Song 3 arrives as A = 2 and stores 3. Only the low four bits of $D418 are
  // the volume, so song numbers above 15 would also switch filter bits.
  Psid p;
  p.songs = songs;
  p.start_song = start_song;
  p.init = 0x1000;
  p.play = 0x100B;
  p.data = {
      0x18,              // $1000 CLC
      0x69, 0x01,        // $1001 ADC #$01
      0x8D, 0x18, 0xD4,  // $1003 STA $D418
      0xA9, 0xF0,        // $1006 LDA #$F0
      0x8D, 0x06, 0xD4,  // $1008 STA $D406
      0x60,              // $100B RTS   (play: nothing)
  };
  return fixture::Build(p);
}

// A tune whose play routine sweeps the pitch, pulse width and filter, so
// every block differs.
std::vector<uint8_t> SweepTune() {
  // Play starts right after init's RTS. Init clears $40 and each call adds one, so the first call
  // writes 1 to the pitch and pulse registers and, after ASL, 2 to the filter cutoff; the second
  // writes 2 and 4. Sound therefore depends on how many play calls came before, which shows a
  // block that is dropped, repeated or out of order.
  Psid p;
  p.init = 0x1000;
  p.play = 0x1023;
  p.data = {
      0xA9, 0x41,        // $1000 LDA #$41      pulse, gate
      0x8D, 0x04, 0xD4,  // $1002 STA $D404
      0xA9, 0x81,        // $1005 LDA #$81      noise, gate
      0x8D, 0x12, 0xD4,  // $1007 STA $D412
      0xA9, 0xF0,        // $100A LDA #$F0
      0x8D, 0x06, 0xD4,  // $100C STA $D406     voice 1 sustain 15
      0xA9, 0xA0,        // $100F LDA #$A0
      0x8D, 0x14, 0xD4,  // $1011 STA $D414     voice 3 sustain 10
      0xA9, 0xF5,        // $1014 LDA #$F5      resonance 15, voices 1 and 3 filtered
      0x8D, 0x17, 0xD4,  // $1016 STA $D417
      0xA9, 0x1F,        // $1019 LDA #$1F      low-pass, volume 15
      0x8D, 0x18, 0xD4,  // $101B STA $D418
      0xA9, 0x00,        // $101E LDA #$00
      0x85, 0x40,        // $1020 STA $40
      0x60,              // $1022 RTS
      0xE6, 0x40,        // $1023 INC $40       play
      0xA5, 0x40,        // $1025 LDA $40
      0x8D, 0x01, 0xD4,  // $1027 STA $D401
      0x8D, 0x03, 0xD4,  // $102A STA $D403
      0x8D, 0x0F, 0xD4,  // $102D STA $D40F
      0x0A,              // $1030 ASL A
      0x8D, 0x16, 0xD4,  // $1031 STA $D416
      0x60,              // $1034 RTS
  };
  return fixture::Build(p);
}

// The player's ring output, block after block, for `frames` frames.
std::vector<int16_t> RingOutput(const std::vector<uint8_t> &image, uint32_t frames) {
  // Gives the reference the tool is compared with. It uses the global machine of the test program,
  // while the tool runs as its own process, so the two share no state.
  fixture::BareMachine();
  EngineOpen(image.data(), (uint32_t)image.size(), 1, 0);
  player_state.write_segment = 0;
  std::vector<int16_t> out;
  while (out.size() < frames * 2) {
    // The segment is noted before rendering, because the block is copied from the one that was
    // current when the call began. Each segment holds FrameSamples frames of two samples.
    const uint32_t segment = player_state.write_segment;
    RenderFrameBlock();
    const int16_t *ring = player_state.ring + segment * FrameSamples * 2;
    out.insert(out.end(), ring, ring + FrameSamples * 2);
  }
  // Blocks are whole, so the last one can reach past the length asked for and is cut: 22491 frames
  // take 26 blocks of 882, or 22932 frames.
  out.resize(frames * 2);
  return out;
}

TEST_F(RenderToolTest, WritesAPcmWavHeaderInLittleEndian) {
  const std::string sid = Write("tune.sid", SweepTune());
  const ToolRun run = Tool("-t 1 -o " + Path("out.wav") + " " + sid);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string wav = ReadAll(Path("out.wav"));
  // One second is 44100 frames of two 16-bit samples, 176400 bytes. The size is asserted before
  // the fields are read, since the readers do not check bounds.
  ASSERT_EQ(wav.size(), 44u + 176400u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out the first eight bytes of the file, so it is the 44-byte header less
  // 8, plus the data.
  EXPECT_EQ(Le32(wav, 4), 36u + 176400u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(wav, 16), 16u);
  EXPECT_EQ(Le16(wav, 20), 1u);       // PCM
  EXPECT_EQ(Le16(wav, 22), 2u);       // channels
  EXPECT_EQ(Le32(wav, 24), 44100u);   // samples per second
  EXPECT_EQ(Le32(wav, 28), 176400u);  // bytes per second
  EXPECT_EQ(Le16(wav, 32), 4u);       // block alignment
  EXPECT_EQ(Le16(wav, 34), 16u);      // bits per sample
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le32(wav, 40), 176400u);
  // After a successful run only the finished file may remain, with no partial one beside it.
  EXPECT_FALSE(Exists(Path("out.wav.partial")));
}

// The length is exact to the frame and not rounded to whole blocks: 0.01 seconds is 441 frames,
// half a block, and gives 44 + 1764 bytes. Zero seconds still gives a complete header with no
// samples after it.
TEST_F(RenderToolTest, LengthFollowsTheSecondsAsked) {
  const std::string sid = Write("tune.sid", SweepTune());
  struct Case {
    const char *seconds;
    uint32_t frames;
  } cases[] = {
      {"0", 0},          {"0.01", 441},     {"0.02", 882},        {"0.5", 22050},
      {"2.5", 110250},
      // Whole frames whose product with 44100 falls just below in binary floating point.
      {"2.3", 101430},   {"0.7", 30870},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seconds);
    const ToolRun run = Tool(std::string("-t ") + c.seconds + " -o " + Path("out.wav") + " " + sid);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string wav = ReadAll(Path("out.wav"));
    EXPECT_EQ(wav.size(), 44u + c.frames * 4);
    EXPECT_EQ(Le32(wav, 40), c.frames * 4);
    EXPECT_EQ(Le32(wav, 4), 36 + c.frames * 4);
  }
}

// The tune makes loudness proportional to the song number, so the samples tell which value init
// received in A: song 3 must be three times song 1 at every sample, and a run without the option
// must be twice it, as the header's start song is 2.
TEST_F(RenderToolTest, SongOptionChoosesTheValueInAForInit) {
  const std::string sid = Write("songs.sid", VolumeIsSongTune(3, 2));
  auto render = [&](const std::string &song) {
    const ToolRun run = Tool("-t 0.1 " + song + " -o " + Path("out.wav") + " " + sid);
    // An ASSERT would return without a value, which a lambda that returns the samples cannot do,
    // so a failed run goes on and shows up in the size checks below.
    EXPECT_EQ(run.status, 0) << run.err;
    return Samples(ReadAll(Path("out.wav")));
  };
  const std::vector<int16_t> one = render("-s 1"), three = render("-s 3"), fallback = render("");
  ASSERT_EQ(one.size(), 4410u * 2);
  ASSERT_EQ(three.size(), one.size());
  ASSERT_EQ(fallback.size(), one.size());
  // Silence would meet the ratios below as well, since three times zero is zero, so the first
  // render must contain sound.
  EXPECT_NE(*std::max_element(one.begin(), one.end()), 0);
  for (size_t i = 0; i < one.size(); i++) {
    ASSERT_EQ(three[i], 3 * one[i]) << i;
    ASSERT_EQ(fallback[i], 2 * one[i]) << "the default song is 2, sample " << i;
  }
}

// The block count is the data size divided by 256 and rounded up: 256 bytes are 1 block, 257 are 2
// and none are 0. The author text fills its 32-byte field with no terminator, so the output also
// shows that printing stops at the field's end.
TEST_F(RenderToolTest, InfoPrintsTheHeaderAsTheDemoShowsIt) {
  struct Case {
    size_t data_size;
    uint16_t play;
    const char *size_line;
    const char *play_text;
  } cases[] = {
      {300, 0x1003, "300 bytes (2 blocks)", "$1003"},
      {0, 0x1003, "0 bytes (0 blocks)", "$1003"},
      {256, 0x1003, "256 bytes (1 blocks)", "$1003"},
      {257, 0x0000, "257 bytes (2 blocks)", "$ABCD"},  // found through the IRQ vector
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size_line);
    Psid p;
    p.songs = 3;
    p.start_song = 2;
    p.load = 0x1000;
    p.init = 0x1000;
    p.play = c.play;
    p.name = "Test Tune";
    p.author = "An author with 32 letters, whole";
    p.copyright = "2026 Quavette";
    p.data.assign(c.data_size, 0x00);
    const std::vector<uint8_t> vector_setting = {
        0xA9, 0xCD, 0x8D, 0x14, 0x03,  // LDA #$CD; STA $0314
        0xA9, 0xAB, 0x8D, 0x15, 0x03,  // LDA #$AB; STA $0315
        0x60,                          // RTS
    };
    // The routine goes in only where the data has room for its 11 bytes, which leaves the empty
    // case empty. It matters just for the case with play address 0, where it sets the vector to
    // $ABCD.
    if (c.data_size >= vector_setting.size()) std::copy(vector_setting.begin(), vector_setting.end(), p.data.begin());
    const std::string sid = Write("info.sid", fixture::Build(p));
    const ToolRun run = Tool("--info " + sid);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = std::string(" Load addr :\t$1000\n Init addr :\t$1000\n Play addr :\t") +
                                 c.play_text + "\n Data size:\t" + c.size_line +
                                 "\n Num songs :\t3\n Default song :\t2\n Name :\t\tTest Tune\n"
                                 " Author :\tAn author with 32 letters, whole\n Copyright :\t2026 Quavette\n";
    EXPECT_EQ(run.out, expected);
    // Without an output name the WAV would be named after the tune, so this is the file that would
    // appear if --info rendered as well.
    EXPECT_FALSE(Exists(Path("info.wav")));
  }
}

// Each refusal must exit with 1, print a single line on standard error and nothing on standard
// output, and leave neither the WAV nor its partial file. The song cases sit just outside the
// valid range of 1 to 3.
TEST_F(RenderToolTest, RefusesBadInputWithOneLineAndNoOutput) {
  std::vector<uint8_t> short_header(0x75, 0);
  std::vector<uint8_t> short_offset = fixture::Build(Psid{});
  // The data offset is 0x7C, so both bytes of the load address need 0x7E bytes in the image.
  short_offset.resize(0x7D);  // one byte of the load address
  Write("short_header.sid", short_header);
  Write("short_offset.sid", short_offset);
  Write("three.sid", VolumeIsSongTune(3, 1));
  struct Case {
    const char *what;
    std::string args;
  } cases[] = {
      {"missing file", Path("absent.sid")},
      {"too short for the header", Path("short_header.sid")},
      {"too short for the data offset", Path("short_offset.sid")},
      {"song 0", "-s 0 " + Path("three.sid")},
      {"song above the count", "-s 4 " + Path("three.sid")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = Tool("-t 0.1 -o " + Path("out.wav") + " " + c.args);
    EXPECT_EQ(run.status, 1);
    // Searching backwards from position 0 can match only at the start, so this tests that the line
    // begins with the tool's name.
    EXPECT_EQ(run.err.rfind("quavette-render: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(Exists(Path("out.wav")));
    EXPECT_FALSE(Exists(Path("out.wav.partial")));
  }
}

// A different magic is reported but not refused: the exit status stays 0, the warning goes to
// standard error and the full 4410 frames are written.
TEST_F(RenderToolTest, AnImageWithoutPsidMagicRendersWithAWarning) {
  Psid p = Psid{};
  std::memcpy(p.magic, "RSID", 4);
  p.data = {0x60};
  const std::string sid = Write("rsid.sid", fixture::Build(p));
  const ToolRun run = Tool("-t 0.1 -o " + Path("out.wav") + " " + sid);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
  EXPECT_EQ(ReadAll(Path("out.wav")).size(), 44u + 4410u * 4);
}

// Standard output must carry the WAV and nothing else, as a single message printed there would
// change the size and the comparison. The whole files are compared, so the size fields in the
// header must agree too.
TEST_F(RenderToolTest, DashWritesTheSameWavToStandardOutput) {
  const std::string sid = Write("tune.sid", SweepTune());
  const ToolRun to_file = Tool("-t 0.3 -o " + Path("out.wav") + " " + sid);
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const ToolRun to_stdout = Tool("-t 0.3 -o - " + sid);
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out.size(), 44u + 13230u * 4);
  EXPECT_EQ(to_stdout.out, ReadAll(Path("out.wav")));
}

TEST_F(RenderToolTest, SamplesAreThePlayersRingOutput) {
  const std::vector<uint8_t> image = SweepTune();
  const std::string sid = Write("tune.sid", image);
  // 25.5 blocks: past one turn of the ring, ending inside a block.
  const ToolRun run = Tool("-t 0.51 -o " + Path("out.wav") + " " + sid);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int16_t> tool = Samples(ReadAll(Path("out.wav")));
  ASSERT_EQ(tool.size(), 22491u * 2);
  const std::vector<int16_t> ring = RingOutput(image, 22491);
  EXPECT_TRUE(tool == ring);
  // Two constant outputs would also be equal, so the reference must vary for the match above to
  // mean anything.
  EXPECT_NE(*std::max_element(ring.begin(), ring.end()), *std::min_element(ring.begin(), ring.end()));
}

TEST_F(RenderToolTest, WithoutOutputNameTheWavIsNamedAfterTheTune) {
  Write("named.tune.sid", VolumeIsSongTune(1, 1));
  // The relative name works because the tool is started in the test's folder. Only the last
  // extension is replaced, so named.tune.sid becomes named.tune.wav.
  const ToolRun run = Tool("-t 0.1 named.tune.sid");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(Path("named.tune.wav")).size(), 44u + 4410u * 4);
}

TEST_F(RenderToolTest, WithoutATuneFileItRendersTheBuiltInTune) {
  // The build writes the built-in image beside the tool's own folder.
  std::string tool = QUAVETTE_RENDER_TOOL;
  const std::string image_path = tool.substr(0, tool.find_last_of('/')) + "/../tune/quavette_tune.sid";
  const std::string bytes = ReadAll(image_path);
  // A missing image reads as empty, and the test is then skipped.
  if (bytes.empty()) GTEST_SKIP() << "this build has no built-in tune";
  const ToolRun run = Tool("-t 0.5");
  ASSERT_EQ(run.status, 0) << run.err;
  // With neither a tune nor an output name given, the result is expected as quavette.wav in the
  // folder the tool was started from.
  const std::vector<int16_t> samples = Samples(ReadAll(Path("quavette.wav")));
  ASSERT_EQ(samples.size(), 22050u * 2);
  EXPECT_TRUE(samples == RingOutput(std::vector<uint8_t>(bytes.begin(), bytes.end()), 22050));
}

TEST_F(RenderToolTest, CorpusTuneSamplesAreThePlayersRingOutput) {
  const std::string folder = std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/sidm2conv";
  std::vector<std::string> names;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sid") == 0) names.push_back(name);
    }
    closedir(d);
  }
  if (names.empty()) GTEST_SKIP() << "no tunes under " << folder;
  // readdir gives names in no particular order, so sorting makes each run pick the same tune from
  // the same folder.
  std::sort(names.begin(), names.end());
  const std::string path = folder + "/" + names.front();
  const std::string bytes = ReadAll(path);
  const std::vector<uint8_t> image(bytes.begin(), bytes.end());

  // The path comes from outside the test's folder and is quoted in case it contains spaces. Two
  // seconds are 88200 frames, exactly 100 blocks.
  const ToolRun run = Tool("-t 2 -o " + Path("out.wav") + " '" + path + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int16_t> tool = Samples(ReadAll(Path("out.wav")));
  ASSERT_EQ(tool.size(), 88200u * 2);
  EXPECT_TRUE(tool == RingOutput(image, 88200));
}

}  // namespace
