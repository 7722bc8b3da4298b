// quavette-render run as a program on tunes built here: the WAV files it
// writes and their names, the span, fade and channels of each, song
// lengths from a database, several outputs at once, the refusals that keep
// files safe, interrupts, and that its samples are exactly the player's.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "md5_digest.h"
#include "owned_engine.h"
#include "device.h"
#include "psid_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Psid;
using Args = std::vector<std::string>;

struct ToolRun {
  int status;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

// A file that is missing or cannot be opened reads as an empty string, with no error raised. The
// built-in tune test relies on this to decide whether to skip, and elsewhere the size checks catch
// it.
std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// lstat looks at the name itself and does not follow a symlink, so a dangling link still counts as
// existing.
bool Exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The shell's convention for signals: a process ended by SIGINT (2) gives 130, one ended by
// SIGTERM (15) gives 143. The interrupt test compares with exactly these sums.
int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// The inner casts to uint8_t stop a byte of 0x80 or more from being sign-extended over the others.
// The last byte is widened to uint32_t before its shift, since it would otherwise reach the sign
// bit of an int. There is no range check, so callers pass offsets they know to be inside the
// string.
uint32_t Le32(const std::string &b, size_t at) {
  return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}
uint32_t Le16(const std::string &b, size_t at) { return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8; }

// Every 16-bit sample after the header, both channels interleaved.
std::vector<int16_t> Samples(const std::string &wav) {
  // Sample data is taken to start at byte 44, the header size that the WAV header test pins down.
  // Input shorter than that gives an empty vector, and an odd last byte is dropped.
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) samples.push_back((int16_t)Le16(wav, i));
  return samples;
}

// The left channel of a stereo file.
std::vector<int16_t> Left(const std::vector<int16_t> &stereo) {
  std::vector<int16_t> left;
  for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  return left;
}

// Each test gets a fresh temporary folder, which is also the current folder of the tool it runs,
// so a relative name in the arguments and Path(name) in the test mean the same file. Start
// launches the tool, Finish waits for it and collects its text, Tool does both, and Render goes on
// to return the samples. Output is captured under two fixed names, so a started run must be
// finished before the next one starts.
class RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = ::testing::TempDir();
    if (templ.empty() || templ.back() != '/') templ += '/';
    templ += "quavette-render-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer with a
    // terminating zero rather than the string itself.
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    dir_ = buffer.data();
  }
  void TearDown() override {
    // Owner permissions are added before anything is removed, because entries can only be deleted
    // from a folder its owner may write and search.
    std::error_code ec;
    for (const auto &e : fs::recursive_directory_iterator(dir_, ec)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }

  std::string Path(const std::string &name) const { return dir_ + "/" + name; }

  // Parent folders in the name are made as needed. The stream is a temporary that closes at the
  // end of its statement, so the file is complete on disk before a tool can be started on it.
  std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
    const std::string path = Path(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    return path;
  }
  std::string WriteText(const std::string &name, const std::string &text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Starts the tool in the test's folder, stdout and stderr to files. The
  // cases hold the tool to the library's own defaults, the simple machine
  // and the plain chip, unless they choose a machine or chip themselves
  // (ToolDefaultsAreTheCompatibleMachineAndTheHeadersChip checks the tool's).
  pid_t Start(Args args, const std::map<std::string, std::string> &env = {}) const {
    // Tells whether an option is present, either as a word of its own or joined to its value: for
    // "--chip" both "--chip" and "--chip=auto" match, while "--chips" does not.
    auto has = [&](std::initializer_list<const char *> names) {
      for (const std::string &a : args) {
        for (const char *n : names) {
          if (a == n || a.rfind(std::string(n) + "=", 0) == 0) return true;
        }
      }
      return false;
    };
    // The defaults go in at the front, not the end: one refusal case ends in a bare -j, which
    // would otherwise take the inserted option as its value and no longer lack one.
    if (!has({"--machine", "-c", "--compatible", "--defaults"})) args.insert(args.begin(), {"--machine", "simple"});
    if (!has({"--chip", "--defaults"})) args.insert(args.begin(), {"--chip", "plain"});
    // --defaults is a word of this fixture and not one of the tool's options. It suppresses both
    // insertions above and is taken out here, before the tool is run.
    args.erase(std::remove(args.begin(), args.end(), std::string("--defaults")), args.end());
    const std::string out = Path(".stdout"), err = Path(".stderr");
    // Both paths are built before the fork. The child leaves through exec or _exit, never by
    // returning, so it cannot go on running the test program as a second copy. Status 126 means
    // its surroundings could not be set up and 127 that the tool could not be run, both distinct
    // from the 0 and 1 the tests expect of the tool.
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      // A song length database set in the environment of whoever runs the tests would change
      // lengths and warnings, so the variable is cleared first. A case that wants it passes it in
      // env, which is applied afterwards.
      unsetenv("HVSC_BASE");
      for (const auto &e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
      std::vector<char *> argv{(char *)QUAVETTE_RENDER_TOOL};
      for (const std::string &a : args) argv.push_back((char *)a.c_str());
      argv.push_back(nullptr);
      execv(QUAVETTE_RENDER_TOOL, argv.data());
      _exit(127);
    }
    return pid;
  }
  // The output files are read only after the process has ended, so they are complete. Since they
  // are files and not pipes, a tool writing megabytes to standard output cannot fill a pipe and
  // block while this waits for it.
  ToolRun Finish(pid_t pid) const {
    int status = 0;
    waitpid(pid, &status, 0);
    ToolRun run{StatusOf(status), ReadAll(Path(".stdout")), ReadAll(Path(".stderr"))};
    std::remove(Path(".stdout").c_str());
    std::remove(Path(".stderr").c_str());
    return run;
  }
  ToolRun Tool(const Args &args, const std::map<std::string, std::string> &env = {}) const {
    return Finish(Start(args, env));
  }

  // The WAV files in a folder of the test, by name.
  std::vector<std::string> WavFiles(const std::string &folder = "") const {
    // The match is for ".wav" anywhere in the name, so a leftover "tune.wav.partial" is listed too
    // and fails the tests that expect no output. Sorting is needed because a folder is read in no
    // particular order, while callers compare whole lists and use binary search.
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder.empty() ? dir_ : Path(folder))) {
      const std::string name = e.path().filename().string();
      if (name.find(".wav") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Renders and returns the file's samples.
  std::vector<int16_t> Render(const Args &args, const std::string &sid) const {
    // The arguments must select a single output, since -o names one file. A failed run is recorded
    // with EXPECT, because ASSERT cannot be used in a function that returns a value, and the
    // caller then gets an empty vector. The file is removed so that later listings of the folder
    // do not include it.
    Args all = args;
    all.insert(all.end(), {"-o", Path("render.wav"), sid});
    const ToolRun run = Tool(all);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<int16_t> samples = Samples(ReadAll(Path("render.wav")));
    std::remove(Path("render.wav").c_str());
    return samples;
  }

  std::string dir_;
};

// Init puts the song number (A + 1) into the volume and holds voice 1 at
// sustain 15; the voices have no waveform selected, so every sample is the
// song number (modulo 16) times the same sum.
std::vector<uint8_t> VolumeIsSongTune(uint16_t songs, uint16_t start_song) {
  // Play points at the RTS that ends init, so nothing changes after init. Song 3 arrives with A =
  // 2 and stores 3. From song 16 on, the upper nibble lands in the filter mode bits: song 57
  // stores $39, which is volume 9 with mode bits set.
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
// every block differs. Init adds the song number to the sweep's start, so
// songs differ too.
std::vector<uint8_t> SweepTune(uint16_t songs = 1, const std::string &name = "Fixture") {
  // Song 1 starts with 0 in $40 and the first play call increments it before use, so that call
  // writes 1 to the pitch and pulse registers and 2 to the cutoff. The counter is one byte and
  // repeats after 256 calls. The two NOPs fill the gap up to play at $1023. The code is 53 bytes
  // long and ends at $1034, an address that the data range check for a header load address relies
  // on.
  Psid p;
  p.songs = songs;
  p.name = name;
  p.init = 0x1000;
  p.play = 0x1023;
  p.data = {
      0x85, 0x40,        // $1000 STA $40       the song number starts the sweep
      0xA9, 0x41,        // $1002 LDA #$41      pulse, gate
      0x8D, 0x04, 0xD4,  // $1004 STA $D404
      0xA9, 0x81,        // $1007 LDA #$81      noise, gate
      0x8D, 0x12, 0xD4,  // $1009 STA $D412
      0xA9, 0xF0,        // $100C LDA #$F0
      0x8D, 0x06, 0xD4,  // $100E STA $D406     voice 1 sustain 15
      0xA9, 0xA0,        // $1011 LDA #$A0
      0x8D, 0x14, 0xD4,  // $1013 STA $D414     voice 3 sustain 10
      0xA9, 0xF5,        // $1016 LDA #$F5      resonance 15, voices 1 and 3 filtered
      0x8D, 0x17, 0xD4,  // $1018 STA $D417
      0xA9, 0x1F,        // $101B LDA #$1F      low-pass, volume 15
      0x8D, 0x18, 0xD4,  // $101D STA $D418
      0x60,              // $1020 RTS
      0xEA, 0xEA,        // $1021 NOP NOP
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
  // Renders in the test's own process on the library's default engine, starting from a reset
  // machine and the ring's first segment. The segment number is taken before RenderFrameBlock,
  // since that is where the block is read back from. Whole blocks are collected and the surplus
  // cut off: 22491 frames take 26 blocks of 882, which hold 22932.
  fixture::BareMachine();
  DefaultEngineOpen(image.data(), (uint32_t)image.size(), 1, 0);
  player_state.write_segment = 0;
  std::vector<int16_t> out;
  while (out.size() < frames * 2) {
    const uint32_t segment = player_state.write_segment;
    RenderFrameBlock();
    const int16_t *ring = player_state.ring + segment * FrameSamples * 2;
    out.insert(out.end(), ring, ring + FrameSamples * 2);
  }
  out.resize(frames * 2);
  return out;
}

// The digest covers the whole file image, header included. Two tunes that differ only in a header
// field therefore have different database keys.
std::string Md5Of(const std::vector<uint8_t> &image) { return Md5Hex(image.data(), image.size()); }

// One second is 44100 frames of 2 or 4 bytes, so the data is 88200 bytes in mono and 176400 in
// stereo. The RIFF size at offset 4 does not count the first 8 bytes of the file, hence 36 plus
// the data rather than 44.
TEST_F(RenderToolTest, WritesAPcmWavHeaderInLittleEndianStereoOrMono) {
  const std::string sid = Write("tune.sid", SweepTune());
  struct Case {
    Args extra;
    uint32_t channels;
  } cases[] = {{{}, 2}, {{"-m"}, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.channels);
    Args args = {"-t", "1", "-o", Path("out.wav"), sid};
    args.insert(args.begin(), c.extra.begin(), c.extra.end());
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string wav = ReadAll(Path("out.wav"));
    const uint32_t data = 44100 * 2 * c.channels;
    ASSERT_EQ(wav.size(), 44u + data);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), 36u + data);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(wav, 16), 16u);
    EXPECT_EQ(Le16(wav, 20), 1u);                    // PCM
    EXPECT_EQ(Le16(wav, 22), c.channels);
    EXPECT_EQ(Le32(wav, 24), 44100u);                // samples per second
    EXPECT_EQ(Le32(wav, 28), 44100u * 2 * c.channels);  // bytes per second
    EXPECT_EQ(Le16(wav, 32), 2 * c.channels);        // block alignment
    EXPECT_EQ(Le16(wav, 34), 16u);                   // bits per sample
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(Le32(wav, 40), data);
    // While a render runs, its output goes by the name with .partial added, as the interrupt test
    // shows; after success that name must be gone.
    EXPECT_FALSE(Exists(Path("out.wav.partial")));
  }
}

TEST_F(RenderToolTest, MonoIsTheStereoLeftChannel) {
  const std::string sid = Write("tune.sid", SweepTune());
  const std::vector<int16_t> stereo = Render({"-t", "0.5"}, sid), mono = Render({"-m", "-t", "0.5"}, sid);
  ASSERT_EQ(mono.size(), 22050u);
  // Whole vectors are compared inside EXPECT_TRUE here and in many tests below, so a mismatch does
  // not print thousands of samples.
  EXPECT_TRUE(mono == Left(stereo));
  for (size_t i = 0; i < stereo.size(); i += 2) ASSERT_EQ(stereo[i], stereo[i + 1]) << i;
}

// The forms are plain seconds, minutes with seconds, and hours with minutes and seconds, each with
// an optional fraction. 2.3 s is exactly 101430 frames, and cutting off a slightly low
// floating-point product would give 101429. 0.00002 s is 0.882 of a frame and still yields one
// frame, not an empty file.
TEST_F(RenderToolTest, LengthFollowsEveryTimeFormatToTheSample) {
  const std::string sid = Write("tune.sid", SweepTune());
  struct Case {
    const char *time;
    uint32_t frames;
  } cases[] = {
      {"0.01", 441},        {"0.5", 22050},      {"2.25", 99225},
      {"2.3", 101430},    {"0.7", 30870},       // whole frames that fall below in binary floating point
      {"0:01", 44100},    {"0:00.250", 11025},  {"0:0:1.5", 66150},  {"0.00002", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.time);
    const ToolRun run = Tool({"-m", "-t", c.time, "-o", Path("out.wav"), sid});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string wav = ReadAll(Path("out.wav"));
    EXPECT_EQ(wav.size(), 44u + c.frames * 2);
    EXPECT_EQ(Le32(wav, 40), c.frames * 2);
  }
}

// Skipping to the begin time must leave the engine in the state it would have reached by playing.
// 0.0101 s is 445.41 frames and starts at frame 445, in the middle of an 882-frame block. The last
// case ends at 131859 + 441 = 132300, the very end of the full render.
TEST_F(RenderToolTest, BeginGivesExactlyTheSamplesOfARenderFromTheStart) {
  const std::string sid = Write("tune.sid", SweepTune());
  const std::vector<int16_t> full = Render({"-m", "-t", "3"}, sid);
  ASSERT_EQ(full.size(), 3u * 44100);
  struct Case {
    const char *begin, *length;
    uint32_t first, count;
  } cases[] = {
      {"1", "2", 44100, 88200},
      {"0:01.5", "0.5", 66150, 22050},
      {"0.0101", "1", 445, 44100},  // inside a frame
      {"2.99", "0.01", 131859, 441},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.begin);
    const std::vector<int16_t> part = Render({"-m", "-b", c.begin, "-t", c.length}, sid);
    // The size has to be asserted before the comparison, which walks as many samples of the full
    // render as the part holds.
    ASSERT_EQ(part.size(), c.count);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), full.begin() + c.first));
  }
}

// The gain at position p is (end - p) / fade, with the product truncated toward zero. A fade of
// 22050 starts at full level, is at half after 11025 samples and ends at 1/22050. Positions count
// from the start of the song, not of the output, so the last case, which begins at 66150 in a fade
// that started at 44100, opens at half level.
TEST_F(RenderToolTest, FadeIsLinearOverTheLastTimeAndLeavesTheRestUntouched) {
  const std::string sid = Write("tune.sid", SweepTune());
  const std::vector<int16_t> plain = Render({"-m", "-t", "2"}, sid);
  struct Case {
    Args args;
    uint64_t begin, end, fade;
  } cases[] = {
      {{"-t", "2", "--fade", "0.5"}, 0, 88200, 22050},
      {{"-b", "1", "-t", "1", "--fade", "0:00.25"}, 44100, 88200, 11025},
      {{"-b", "1.5", "-t", "0.5", "--fade", "1"}, 66150, 88200, 44100},  // begins inside the fade
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.begin);
    Args args = c.args;
    args.insert(args.begin(), "-m");
    const std::vector<int16_t> faded = Render(args, sid);
    ASSERT_EQ(faded.size(), c.end - c.begin);
    // Guards against a pass by silence: if the unfaded samples were all zero over the fade, any
    // gain would match.
    bool sounds_in_fade = false;
    for (uint64_t p = c.begin; p < c.end; p++) {
      const int16_t original = plain[p];
      const int16_t expected =
          p < c.end - c.fade ? original : (int16_t)((int64_t)original * (int64_t)(c.end - p) / (int64_t)c.fade);
      ASSERT_EQ(faded[p - c.begin], expected) << "sample " << p;
      sounds_in_fade |= p >= c.end - c.fade && original != 0;
    }
    EXPECT_TRUE(sounds_in_fade);
    // The last sample is scaled by 1 / fade, so even a full-scale value leaves almost nothing: at
    // most 2 is accepted for a fade of 22050 samples.
    EXPECT_LE(std::abs(faded.back()), 32768 / (int)c.fade + 1);
  }
}

// The tune stores the song number as the volume, which multiplies the finished mix. The samples of
// song 3 are thus exactly three times those of song 1, and a render without -s must be twice them,
// as the header names song 2 as the start.
TEST_F(RenderToolTest, SongOptionChoosesTheValueInAForInit) {
  const std::string sid = Write("songs.sid", VolumeIsSongTune(3, 2));
  const std::vector<int16_t> one = Render({"-t", "0.1", "-s", "1"}, sid), three = Render({"-t", "0.1", "-s", "3"}, sid),
                             fallback = Render({"-t", "0.1"}, sid);
  ASSERT_EQ(one.size(), 4410u * 2);
  ASSERT_EQ(three.size(), one.size());
  ASSERT_EQ(fallback.size(), one.size());
  // Silence would satisfy both ratios below, so song 1 has to sound.
  EXPECT_NE(*std::max_element(one.begin(), one.end()), 0);
  for (size_t i = 0; i < one.size(); i++) {
    ASSERT_EQ(three[i], 3 * one[i]) << i;
    ASSERT_EQ(fallback[i], 2 * one[i]) << "the default song is 2, sample " << i;
  }
}

// The number of digits follows the tune's song count and not the song rendered: song 1 of 100 is
// many-001.wav. Three jobs run at once, so the comparisons with single renders also show that
// parallel songs do not disturb each other.
TEST_F(RenderToolTest, AllSongsAreNamedWithTwoDigitsAndThreeFromAHundredSongs) {
  struct Case {
    uint16_t songs;
    std::vector<std::string> some_names;
    std::vector<unsigned> checked;  // songs compared with a render of that song alone
  } cases[] = {
      {3, {"many-01.wav", "many-02.wav", "many-03.wav"}, {1, 2, 3}},
      {100, {"many-001.wav", "many-010.wav", "many-099.wav", "many-100.wav"}, {1, 57, 100}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.songs);
    const std::string sid = Write("tunes/many.sid", VolumeIsSongTune(c.songs, 1));
    const ToolRun run = Tool({"-s", "all", "-t", "0.05", "-j", "3", sid});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> names = WavFiles();
    EXPECT_EQ(names.size(), c.songs);
    for (const std::string &name : c.some_names) {
      EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name;
    }
    for (unsigned song : c.checked) {
      char name[32];
      std::snprintf(name, sizeof name, c.songs >= 100 ? "many-%03u.wav" : "many-%02u.wav", song);
      const std::vector<int16_t> alone = Render({"-s", std::to_string(song), "-t", "0.05"}, sid);
      EXPECT_TRUE(Samples(ReadAll(Path(name))) == alone) << name;
    }
    // -s N alone is named as -s all names that song.
    ASSERT_EQ(Tool({"-s", "2", "-t", "0.05", sid}).status, 0);
    EXPECT_TRUE(Exists(Path(c.songs >= 100 ? "many-002.wav" : "many-02.wav")));
    // The folder is emptied because the next case counts the WAV files in it.
    for (const std::string &name : WavFiles()) std::remove(Path(name).c_str());
  }
}

// Four jobs share nine outputs from three tunes with different song counts. Each file is compared
// with a run that renders that song alone, and the whole set with a second run that uses one job.
TEST_F(RenderToolTest, SeveralTunesInParallelAreEachWhatTheyAreAlone) {
  const std::vector<std::string> sids = {
      Write("a/sweep.sid", SweepTune(4, "Sweep")),
      Write("b/volume.sid", VolumeIsSongTune(3, 2)),
      Write("c/other.sid", SweepTune(2, "Other")),
  };
  // Elements 5 and 7, the values of -j and -d, are overwritten further down for the run with a
  // single job, so the order of these arguments must stay as it is.
  Args args = {"-s", "all", "-t", "0.7", "-j", "4", "-d", "out"};
  args.insert(args.end(), sids.begin(), sids.end());
  const ToolRun run = Tool(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> names = WavFiles("out");
  ASSERT_EQ(names, (std::vector<std::string>{"other-01.wav", "other-02.wav", "sweep-01.wav", "sweep-02.wav",
                                             "sweep-03.wav", "sweep-04.wav", "volume-01.wav", "volume-02.wav",
                                             "volume-03.wav"}));
  // One summary line per output and a final line.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 10) << run.err;
  EXPECT_NE(run.err.find("9 outputs written"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << "no progress line off a terminal";
  for (const std::string &sid : sids) {
    const std::string stem = fs::path(sid).stem().string();
    // The loop runs for as long as the next file exists. The single 0 before the number is enough
    // because none of these tunes has more than four songs. The list of names asserted above
    // guarantees that the loop does not end early.
    for (unsigned song = 1; Exists(Path("out/" + stem + "-0" + std::to_string(song) + ".wav")); song++) {
      SCOPED_TRACE(stem + " " + std::to_string(song));
      const std::vector<int16_t> alone = Render({"-s", std::to_string(song), "-t", "0.7"}, sid);
      EXPECT_TRUE(Samples(ReadAll(Path("out/" + stem + "-0" + std::to_string(song) + ".wav"))) == alone);
    }
  }
  // Two songs of one tune must differ, or a tool that rendered the same song under every name
  // would go unnoticed.
  EXPECT_NE(Samples(ReadAll(Path("out/sweep-01.wav"))), Samples(ReadAll(Path("out/sweep-02.wav"))));
  // One after another in one process, each output is the same again.
  args[5] = "1";
  args[7] = "in-turn";
  ASSERT_EQ(Tool(args).status, 0);
  ASSERT_EQ(WavFiles("in-turn"), names);
  for (const std::string &name : names) {
    EXPECT_EQ(ReadAll(Path("in-turn/" + name)), ReadAll(Path("out/" + name))) << name;
  }
}

// The child's standard error is a pseudo-terminal here, which Start cannot provide, so the test
// forks and runs the tool itself. No machine or chip options are inserted on this path.
TEST_F(RenderToolTest, OnATerminalAProgressLineIsDrawnAndClearedBeforeTheSummary) {
  const std::string sid = Write("tune.sid", SweepTune());
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    const int slave = open(terminal.c_str(), O_RDWR);
    if (slave < 0 || dup2(slave, 2) < 0 || chdir(dir_.c_str()) != 0) _exit(126);
    execl(QUAVETTE_RENDER_TOOL, QUAVETTE_RENDER_TOOL, "-t", "20", sid.c_str(), (char *)nullptr);
    _exit(127);
  }
  // The terminal is read while the tool runs, so the tool cannot stall on a full terminal buffer.
  // The loop ends when the last open end on the child's side closes; the parent must therefore not
  // open that side itself, or the read would wait forever.
  std::string shown;
  char buffer[4096];
  ssize_t n;
  while ((n = read(master, buffer, sizeof buffer)) > 0) shown.append(buffer, (size_t)n);  // EIO once it has ended
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(StatusOf(status), 0) << shown;
  // The sequence moves to the start of the line and erases it, and is 4 bytes long. The last
  // occurrence must end exactly where the summary begins, which is why 4 is added in the final
  // comparison.
  const size_t progress = shown.find("\r\033[K[1/1] tune.sid song 1/1 ");
  const size_t cleared = shown.rfind("\r\033[K");
  const size_t summary = shown.find("Fixture - Quavette tests, song 1/1, 0:20 rendered in");
  ASSERT_NE(progress, std::string::npos) << shown;
  ASSERT_NE(summary, std::string::npos) << shown;
  EXPECT_NE(shown.find('%'), std::string::npos) << shown;
  EXPECT_EQ(cleared + 4, summary) << "the line is cleared right before the summary: " << shown;
}

// Only the last suffix is replaced, so named.tune.sid becomes named.tune.wav. Output folders are
// made as needed, including nested ones. Giving -s adds the song number even for a tune with one
// song, while leaving it out adds none. The tune's own folder must stay without WAV files
// throughout.
TEST_F(RenderToolTest, OutputsGoToTheCurrentFolderOrToDNeverBesideTheTune) {
  const std::string sid = Write("tunes/named.tune.sid", VolumeIsSongTune(1, 1));
  struct Case {
    Args args;
    std::string expected;
  } cases[] = {
      {{"-t", "0.1", "tunes/named.tune.sid"}, "named.tune.wav"},
      {{"-t", "0.1", sid}, "named.tune.wav"},
      {{"-t", "0.1", "-d", "made/here", sid}, "made/here/named.tune.wav"},
      {{"-t", "0.1", "-s", "1", "-d", Path("abs"), "tunes/named.tune.sid"}, "abs/named.tune-01.wav"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    const ToolRun run = Tool(c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(Path(c.expected)).size(), 44u + 4410u * 4);
    EXPECT_TRUE(WavFiles("tunes").empty());
    std::remove(Path(c.expected).c_str());
  }
}

// A database entry is the digest of a tune followed by one time per song. Frames follow directly
// from the times: 0:01.5 is 66150 and 0:00.250 is 11025. With -b 1 the first song has half a
// second left, 22050 frames.
TEST_F(RenderToolTest, SongLengthsComeFromTheDatabaseToTheSample) {
  const std::vector<uint8_t> three = VolumeIsSongTune(3, 1), sweep = SweepTune(), zero = VolumeIsSongTune(2, 0);
  const std::string a = Write("three.sid", three), b = Write("sweep.sid", sweep), z = Write("zero.sid", zero);
  // The text mixes entries with lines that must be passed over: a section head, comments and plain
  // text. One time carries a (G) suffix, which must not spoil it. The sweep tune is listed twice,
  // and its second entry with the bad time must not displace the 0:00.01 from the first.
  const std::string db = "[Database]\n; /made/up/three.sid\n" + Md5Of(three) +
                         "=0:01.5 0:00.250(G) 0:02\nnot a line at all\n" + Md5Of(sweep) +
                         "=0:00.01\n; an entry with a bad time is skipped whole\n" + Md5Of(sweep) + "=x\n" +
                         Md5Of(zero) + "=0:00.5 0:01\n";
  WriteText("Songlengths.md5", db);
  // The same database also goes where the tool looks for it below the folder that HVSC_BASE names.
  WriteText("hvsc/DOCUMENTS/Songlengths.md5", db);
  struct Case {
    const char *what;
    Args args;
    std::map<std::string, std::string> env;
    // The unlisted tune differs from the listed sweep only in its song count, which is enough to
    // change its digest. It falls back to a length of three minutes, so starting at 2:59.99 leaves
    // 441 frames.
    std::vector<std::pair<std::string, uint32_t>> outputs;  // file, frames
  } cases[] = {
      {"--songlengths", {"--songlengths", Path("Songlengths.md5"), "-s", "all", a, b},
       {}, {{"three-01.wav", 66150}, {"three-02.wav", 11025}, {"three-03.wav", 88200}, {"sweep-01.wav", 441}}},
      {"HVSC_BASE", {"-s", "2", a}, {{"HVSC_BASE", Path("hvsc")}}, {{"three-02.wav", 11025}}},
      {"-t wins", {"--songlengths", "Songlengths.md5", "-t", "0.1", a}, {}, {{"three.wav", 4410}}},
      {"-b within", {"--songlengths", "Songlengths.md5", "-b", "1", a}, {}, {{"three.wav", 22050}}},
      {"start song 0 is song 1", {"--songlengths", "Songlengths.md5", z}, {}, {{"zero.wav", 22050}}},
      {"not listed", {"--songlengths", "Songlengths.md5", "-b", "2:59.99", "-m", Write("x.sid", SweepTune(2))},
       {}, {{"x.wav", 441}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = Tool(c.args, c.env);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto &o : c.outputs) {
      const std::string wav = ReadAll(Path(o.first));
      ASSERT_GE(wav.size(), 44u) << o.first;
      // Offset 32 holds the bytes per frame, so the same check serves the stereo cases and the
      // mono one.
      EXPECT_EQ(Le32(wav, 40), o.second * Le16(wav, 32)) << o.first;
      EXPECT_EQ(wav.size(), 44 + Le32(wav, 40)) << o.first;
    }
    for (const std::string &name : WavFiles()) std::remove(Path(name).c_str());
  }
  // A database named by HVSC_BASE that is not there only costs the lengths.
  const ToolRun unlisted = Tool({"-t", "0.1", a}, {{"HVSC_BASE", Path("nowhere")}});
  EXPECT_EQ(unlisted.status, 0) << unlisted.err;
  EXPECT_NE(unlisted.err.find("warning: cannot open " + Path("nowhere")), std::string::npos)
      << unlisted.err;
  EXPECT_EQ(Le32(ReadAll(Path("three.wav")), 40), 4410u * 4);
  const ToolRun info = Tool({"--songlengths", "Songlengths.md5", "--info", a});
  ASSERT_EQ(info.status, 0) << info.err;
  // A length with a fraction is shown to the millisecond and a whole number of seconds without a
  // fraction.
  EXPECT_NE(info.out.find(" Song 1 :\tVBI, 0:01.500\n Song 2 :\tVBI, 0:00.250\n Song 3 :\tVBI, 0:02\n"),
            std::string::npos)
      << info.out;
}

// The printed range is inclusive: 300 bytes from $1000 end at $112B. Blocks are 256 bytes, rounded
// up, so 256 bytes are one block and 257 are two. With a play address of 0 the address comes from
// the vector that init stores at $0314, low byte $CD and high byte $AB, printed as $ABCD.
TEST_F(RenderToolTest, InfoPrintsThePanelThenFormatSpeedsFlagsAndDataRange) {
  struct Case {
    size_t data_size;
    uint16_t play;
    const char *size_line;
    const char *play_text;
    const char *range;
  } cases[] = {
      {300, 0x1003, "300 bytes (2 blocks)", "$1003", "$1000-$112B"},
      {0, 0x1003, "0 bytes (0 blocks)", "$1003", "none"},
      {256, 0x1003, "256 bytes (1 blocks)", "$1003", "$1000-$10FF"},
      {257, 0x0000, "257 bytes (2 blocks)", "$ABCD", "$1000-$1100"},  // found through the IRQ vector
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size_line);
    Psid p;
    p.songs = 3;
    p.start_song = 2;
    p.speed = 0x2;  // song 2 on the CIA timer
    p.load = 0x1000;
    p.init = 0x1000;
    p.play = c.play;
    p.name = "Test Tune";
    p.author = "J\xf6rg with 32 letters, all of it";
    p.copyright = "2026 Quavette";
    p.data.assign(c.data_size, 0x00);
    const std::vector<uint8_t> vector_setting = {
        0xA9, 0xCD, 0x8D, 0x14, 0x03,  // LDA #$CD; STA $0314
        0xA9, 0xAB, 0x8D, 0x15, 0x03,  // LDA #$AB; STA $0315
        0x60,                          // RTS
    };
    // The code that sets the vector replaces the start of the data in each case with room for it;
    // the empty tune stays empty.
    if (c.data_size >= vector_setting.size()) std::copy(vector_setting.begin(), vector_setting.end(), p.data.begin());
    std::vector<uint8_t> image = fixture::Build(p);
    // Build leaves the flags bytes at zero, so the test sets them in the finished image. This has
    // to come before the file is written and its digest taken, since both must cover the same
    // bytes.
    image[0x77] = 0x2 << 2 | 0x1 << 4;  // flags: NTSC, 6581
    const std::string sid = Write("info.sid", image);
    const ToolRun run = Tool({"--info", "--defaults", sid});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = std::string(" Load addr :\t$1000\n Init addr :\t$1000\n Play addr :\t") +
                                 c.play_text + "\n Data size:\t" + c.size_line +
                                 "\n Num songs :\t3\n Default song :\t2\n Name :\t\tTest Tune\n"
                                 " Author :\tJ\xc3\xb6rg with 32 letters, all of it\n Released :\t2026 Quavette\n"
                                 "\n Format :\tPSID version 2\n Clock :\tNTSC\n Chip :\t\t6581\n"
                                 " Clock played :\tNTSC, 1,022,727 Hz, a VBI call every 263 x 65 cycles\n"
                                 " Chip 1 :\t6581 at $D400\n Data range :\t" +
                                 c.range + "\n MD5 :\t\t" + Md5Of(image) +
                                 "\n Song 1 :\tVBI, length not known\n Song 2 :\tCIA, length not known\n"
                                 " Song 3 :\tVBI, length not known\n";
    // The whole text is compared, not parts of it, so a line added to the panel or moved within it
    // needs a change here.
    EXPECT_EQ(run.out, expected);
    EXPECT_TRUE(WavFiles().empty());
  }
}

// The two short files are each one byte below a limit: 0x75 bytes where the header needs 0x76, and
// 0x7D where the data at 0x7C needs two bytes for its load address. The text file has room for a
// whole header, so its content and not its size has to be what gets it refused.
TEST_F(RenderToolTest, RefusesBadInputWithOneLineAndNoOutput) {
  std::vector<uint8_t> short_header(0x75, 0);
  std::vector<uint8_t> short_offset = fixture::Build(Psid{});
  short_offset.resize(0x7D);  // one byte of the load address
  Psid rsid;
  std::memcpy(rsid.magic, "RSID", 4);
  rsid.data = {0x60};
  Write("short_header.sid", short_header);
  Write("short_offset.sid", short_offset);
  Write("rsid.sid", fixture::Build(rsid));
  Write("three.sid", VolumeIsSongTune(3, 1));
  WriteText("README.md", "# A text file\n\nLonger than a PSID header, and not one: " + std::string(200, '.') + "\n");
  struct Case {
    const char *what;
    Args args;
    const char *says;
  } cases[] = {
      {"missing file", {Path("absent.sid")}, "absent.sid"},
      {"a text file", {Path("README.md")}, "README.md is not a PSID tune"},
      {"RSID", {Path("rsid.sid")}, "RSID tunes need a full C64 (interrupts, CIA timers)"},
      {"too short for the header", {Path("short_header.sid")}, "short_header.sid"},
      {"too short for the data offset", {Path("short_offset.sid")}, "short_offset.sid"},
      {"song 0", {"-s", "0", Path("three.sid")}, "-s"},
      {"song 256", {"-s", "256", Path("three.sid")}, "-s needs a song number from 1 to 255"},
      {"-t 0, no end", {"-t", "0", Path("three.sid")}, "-t 0 means no end"},
      {"an empty database name", {"--songlengths", "", Path("three.sid")}, "--songlengths needs a file name"},
      {"a flag given a value", {"--mono=yes", Path("three.sid")}, "--mono takes no value"},
      {"a value missing", {Path("three.sid"), "-j"}, "-j needs a value"},
      {"song above the count", {"-s", "4", Path("three.sid")}, "three.sid has 3"},
      {"a time that is not one", {"-t", "1:75", Path("three.sid")}, "1:75"},
      {"-o for several outputs", {"-s", "all", Path("three.sid")}, "-o names one output"},
      {"missing database", {"--songlengths", Path("none.md5"), Path("three.sid")}, "none.md5"},
      {"-b after the song's end", {"-b", "3:00", Path("three.sid")}, "3:00"},
      {"unknown option", {"--frobnicate", Path("three.sid")}, "--frobnicate"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Args args = {"-t", "0.1", "-o", Path("out.wav")};
    // A -t counts from the begin time, so with it a begin of 3:00 would be a valid request.
    // Without it the song ends at the default three minutes and nothing is left to render.
    if (std::string(c.what) == "-b after the song's end") args = {"-o", Path("out.wav")};
    // The case's own arguments come last, so a -t in them follows the 0.1 given to all.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("quavette-render: ", 0), 0u) << run.err;
    // Exactly one line break: a refusal is a single line, with no usage text after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(WavFiles().empty());
  }
}

// A load address in the header means the data holds no load-address
// bytes: the compatible machine reads the file so, the simple machine
// keeps taking the data's first two bytes.
TEST_F(RenderToolTest, TheCompatibleMachineHonoursAHeaderLoadAddress) {
  const std::vector<uint8_t> plain = SweepTune();
  std::vector<uint8_t> header_load = plain;
  header_load[0x08] = 0x10;  // $1000, big-endian
  header_load[0x09] = 0x00;
  // Removing the two load-address bytes makes the header field the one source of the address. The
  // simple machine then takes the first two program bytes, $85 and $40, as the address $4085, so
  // the program is not where init and play expect it and the output differs.
  header_load.erase(header_load.begin() + 0x7C, header_load.begin() + 0x7E);
  const std::string a = Write("plain.sid", plain), b = Write("header_load.sid", header_load);
  const std::vector<int16_t> reference = Render({"-c", "-t", "1"}, a);
  EXPECT_TRUE(Render({"-c", "-t", "1"}, b) == reference);
  EXPECT_FALSE(Render({"-t", "1"}, b) == Render({"-t", "1"}, a));
  const ToolRun info = Tool({"-c", "--info", b});
  EXPECT_NE(info.out.find(" Load addr :\t$1000\n"), std::string::npos) << info.out;
  // The range must still cover all 53 program bytes, $1000 to $1034: the compatible machine may
  // not count two of them as an address.
  EXPECT_NE(info.out.find(" Data range :\t$1000-$1034\n"), std::string::npos) << info.out;
}

// What cannot be read or written is named with the system's reason, and a
// pipe given as the database is refused rather than waited on.
TEST_F(RenderToolTest, ErrorsNameTheFileAndTheSystemsReason) {
  const std::string sid = Write("tune.sid", SweepTune());
  WriteText("plain.txt", "a file where a folder is asked for");
  // Nothing ever opens the other end of this pipe. A tool that opened it for reading in the
  // ordinary blocking way would hang, and Finish would wait with it.
  ASSERT_EQ(mkfifo(Path("lengths.fifo").c_str(), 0644), 0);
  struct Case {
    const char *what;
    Args args;
    std::string says;
  } cases[] = {
      {"a full device", {"-o", "/dev/full", sid}, "cannot write /dev/full: No space left on device"},
      {"a folder under a file", {"-d", Path("plain.txt/out"), sid},
       "cannot make the output folder " + Path("plain.txt/out") + ": Not a directory"},
      {"a database that is a pipe", {"--songlengths", Path("lengths.fifo"), sid},
       "cannot read " + Path("lengths.fifo") + ": not a regular file"},
      {"a database that is not there", {"--songlengths", Path("none.md5"), sid},
       "cannot open " + Path("none.md5") + ": No such file or directory"},
      {"a tune that is a pipe", {Path("lengths.fifo")}, "cannot read " + Path("lengths.fifo") + ": not a regular file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Args args = {"-t", "0.1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("quavette-render: " + c.says + "\n"), std::string::npos) << run.err;
    EXPECT_TRUE(WavFiles().empty());
  }
}

// Tunes of one name from different folders: refused without --tree, which
// names it; with it, each lands in its folder's mirror below -d, counted
// from the tunes' common folder or from HVSC_BASE. A file given twice, by
// any path, is rendered once.
TEST_F(RenderToolTest, TreeMirrorsTheTunesFoldersAndAFileGivenTwiceIsRenderedOnce) {
  // The folder both tunes have in common is MUSICIANS, so by default the mirrored paths start
  // below it, at A and B. With HVSC_BASE set to C64Music they start one level higher and include
  // MUSICIANS.
  const std::string a = Write("C64Music/MUSICIANS/A/Tune.sid", SweepTune());
  const std::string b = Write("C64Music/MUSICIANS/B/Deeper/Tune.sid", VolumeIsSongTune(1, 1));
  // Without --tree both tunes would become flat/Tune.wav. The message has to name the tune left
  // out and the option that solves the clash.
  const ToolRun clash = Tool({"-t", "0.1", "-d", "flat", a, b});
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find(b + " is not rendered"), std::string::npos) << clash.err;
  EXPECT_NE(clash.err.find("--tree"), std::string::npos) << clash.err;
  struct Case {
    const char *what;
    std::map<std::string, std::string> env;
    std::string a_out, b_out;
  } cases[] = {
      {"from the common folder", {}, "tree/A/Tune.wav", "tree/B/Deeper/Tune.wav"},
      {"from HVSC_BASE", {{"HVSC_BASE", Path("C64Music")}}, "tree/MUSICIANS/A/Tune.wav",
       "tree/MUSICIANS/B/Deeper/Tune.wav"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = Tool({"-t", "0.1", "--tree", "-d", "tree", a, b}, c.env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Samples(ReadAll(Path(c.a_out))) == Render({"-t", "0.1"}, a)) << run.err;
    EXPECT_TRUE(Samples(ReadAll(Path(c.b_out))) == Render({"-t", "0.1"}, b)) << run.err;
    fs::remove_all(Path("tree"));
  }
  // The third name is relative and goes through "..", yet it leads to the same file from the
  // tool's current folder. All three arguments must come down to one output without being reported
  // as a clash.
  const ToolRun twice = Tool({"-t", "0.1", "-d", "twice", a, a, "C64Music/MUSICIANS/A/../A/Tune.sid"});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(WavFiles("twice"), std::vector<std::string>{"Tune.wav"});
  EXPECT_EQ(twice.err.find("quavette-render:"), std::string::npos) << twice.err;  // nothing refused
}

// A play routine that never returns costs the instruction bound on every
// call: after 50 such frames the song ends with a warning, and the file
// holds what was rendered (or, where it cannot be rewritten, silence to
// the length asked for).
TEST_F(RenderToolTest, APlayRoutineStuckAtTheBoundEndsTheSongWithAWarning) {
  Psid stuck;
  stuck.init = 0x1000;
  stuck.play = 0x1001;
  stuck.data = {0x60, 0x4C, 0x01, 0x10};  // init: RTS; play: JMP $1001
  const std::string sid = Write("stuck.sid", fixture::Build(stuck));
  const ToolRun run = Tool({"-m", "-t", "3:00", "-o", "stuck.wav", sid});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: " + sid + ": the play routine ran into the instruction bound on 50 calls in a row"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("--compatible may"), std::string::npos) << run.err;  // it would not help here
  const std::string wav = ReadAll(Path("stuck.wav"));
  // 50 calls of 882 frames make 44100 frames, one second in place of the three minutes asked for.
  // The sizes in the header must say the same as the shortened file.
  EXPECT_EQ(Le32(wav, 40), 50u * 882 * 2);
  EXPECT_EQ(wav.size(), 44u + Le32(wav, 40));
  const ToolRun piped = Tool({"-m", "-t", "3:00", "-o", "-", sid});
  EXPECT_EQ(piped.status, 0) << piped.err;
  // On standard output the full 180 seconds are expected, 15,876,000 bytes of mono data, and the
  // header announces that same length.
  EXPECT_EQ(piped.out.size(), 44u + 180u * 44100 * 2);
  EXPECT_EQ(Le32(piped.out, 40), 180u * 44100 * 2);
}

// A refusal concerns its own tune alone: the others are still rendered, the last line counts both
// kinds, and the exit status is 1 even though a file was written.
TEST_F(RenderToolTest, AmongSeveralTunesARefusedOneLeavesTheOthersRenderedAndExitsOne) {
  Psid rsid;
  std::memcpy(rsid.magic, "RSID", 4);
  rsid.data = {0x60};
  const std::string good = Write("good.sid", SweepTune()), bad = Write("bad.sid", fixture::Build(rsid));
  WriteText("notes.txt", "not a tune");
  const ToolRun run = Tool({"-t", "0.1", "-j", "2", good, bad, Path("notes.txt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(WavFiles(), std::vector<std::string>{"good.wav"});
  EXPECT_NE(run.err.find("bad.sid is an RSID tune"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("notes.txt is not a PSID tune"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 output written, 2 not"), std::string::npos) << run.err;
  // Two tunes of one name in different folders: the first is written, the
  // second refused.
  const std::string twin = Write("elsewhere/good.sid", VolumeIsSongTune(1, 1));
  // Both tunes would write twins/good.wav. The first in argument order gets the name, and the
  // comparison below confirms that its samples are the ones in the file.
  const ToolRun twins = Tool({"-t", "0.1", "-d", "twins", good, twin});
  EXPECT_EQ(twins.status, 1);
  EXPECT_NE(twins.err.find(twin + " is not rendered: " + good + " is already written to twins/good.wav (--tree"),
            std::string::npos)
      << twins.err;
  EXPECT_TRUE(Samples(ReadAll(Path("twins/good.wav"))) == Render({"-t", "0.1"}, good));
  // Its header can still be shown.
  const ToolRun info = Tool({"--info", bad});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find(" Format :\tRSID version 2 (needs a full C64: not rendered)\n"), std::string::npos)
      << info.out;
}

// The output can be the tune under names that do not look alike. A hard link has no textual or
// symbolic connection to the original path, so comparing names or resolving links is not enough:
// the files themselves have to be compared. The partial file counts as an output as well, since -o
// same would write through same.partial, which is the tune here.
TEST_F(RenderToolTest, TheTuneItselfIsNeverTheOutputHoweverItIsNamed) {
  const std::vector<uint8_t> image = SweepTune();
  const std::string sid = Write("same.sid", image);
  ASSERT_EQ(symlink(sid.c_str(), Path("link.wav").c_str()), 0);
  ASSERT_EQ(link(sid.c_str(), Path("hard.wav").c_str()), 0);
  struct Case {
    const char *what;
    Args args;
  } cases[] = {
      {"the same path", {"-o", "same.sid", "same.sid"}},
      {"another path to it", {"-o", "./same.sid", sid}},
      {"a symlink to it", {"-o", "link.wav", "same.sid"}},
      {"a hard link to it", {"-o", "hard.wav", "same.sid"}},
      {"the default name", {"hard"}},  // a tune named hard (no suffix) renders to hard.wav
      {"the partial file", {"-o", "same", "same.partial"}},
  };
  // These links are made only after the table but before any run, and all cases share them, so
  // each refusal must leave every link intact for the next.
  ASSERT_EQ(link(sid.c_str(), Path("same.partial").c_str()), 0);
  ASSERT_EQ(link(sid.c_str(), Path("hard").c_str()), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Args args = {"-t", "0.1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("itself"), std::string::npos) << run.err;
    // All hard links share one content, so reading the tune shows damage done through any of them.
    // The symlink is checked separately, because replacing the link itself would leave the tune's
    // content unchanged.
    EXPECT_EQ(ReadAll(sid), std::string(image.begin(), image.end()));
    EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
    EXPECT_FALSE(Exists(Path("same.sid.partial")) || Exists(Path("hard.wav.partial")));
    EXPECT_EQ(ReadAll(Path("same.partial")), std::string(image.begin(), image.end()));
  }
}

// On POSIX, renaming a file onto another needs write permission for the folder and not for the
// file replaced. Mode 0444 alone would therefore not protect the old file, and the refusal has to
// come from the tool. With --force the new file is complete: 4410 stereo frames after the header.
TEST_F(RenderToolTest, AReadOnlyTargetIsReplacedOnlyWithForce) {
  const std::string sid = Write("tune.sid", SweepTune());
  const std::string target = WriteText("kept.wav", "an older file");
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  const ToolRun refused = Tool({"-t", "0.1", "-o", "kept.wav", sid});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("kept.wav is read-only"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadAll(target), "an older file");
  const ToolRun forced = Tool({"--force", "-t", "0.1", "-o", "kept.wav", sid});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadAll(target).size(), 44u + 4410u * 4);
}

// Two hours of sound are asked for so that the render is still running when the signal arrives.
// The cases cover a new file, an existing target, a render with a begin time and two songs in
// parallel. The existing target must survive with its old content, because the new data goes to
// the partial file.
TEST_F(RenderToolTest, AnInterruptLeavesNoFileAndEndsByItsSignal) {
  const std::string sid = Write("tune.sid", SweepTune(2));
  WriteText("old-01.wav", "the file from before");
  struct Case {
    int signal;
    Args args;
    std::vector<std::string> partials;
  } cases[] = {
      {SIGINT, {"-t", "2:00:00", sid}, {"tune.wav.partial"}},
      {SIGTERM, {"-t", "2:00:00", "-o", "old-01.wav", sid}, {"old-01.wav.partial"}},
      {SIGHUP, {"-t", "2:00:00", "-b", "0.5", sid}, {"tune.wav.partial"}},
      {SIGTERM, {"-t", "2:00:00", "-s", "all", "-j", "2", sid}, {"tune-01.wav.partial", "tune-02.wav.partial"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(strsignal(c.signal) + std::string(" ") + c.partials[0]);
    const pid_t pid = Start(c.args);
    // Signalled once every partial file is being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waiting until all the partial files exist ensures that there is something to clean up; an
    // earlier signal could end the tool before it had made any file, and the test would prove
    // nothing.
    auto writing = [&] {
      for (const std::string &p : c.partials) {
        if (!Exists(Path(p))) return false;
      }
      return true;
    };
    while (!writing() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Reached either because the files are there or because 20 seconds have passed; in the second
    // case the test stops here.
    ASSERT_TRUE(writing());
    kill(pid, c.signal);
    const ToolRun run = Finish(pid);
    EXPECT_EQ(run.status, 128 + c.signal) << run.err;
    // WavFiles also lists names that end in .wav.partial, so this one comparison shows both that
    // the old file is still there and that no partial file remains.
    EXPECT_EQ(WavFiles(), std::vector<std::string>{"old-01.wav"});
    EXPECT_EQ(ReadAll(Path("old-01.wav")), "the file from before");
  }
}

// Header and samples must be the same bytes as in a file: 0.3 s is 13230 stereo frames of 4 bytes.
// Messages must stay on standard error, since one stray character would change the comparison.
TEST_F(RenderToolTest, DashWritesTheSameWavToStandardOutput) {
  const std::string sid = Write("tune.sid", SweepTune());
  const ToolRun to_file = Tool({"-t", "0.3", "-o", Path("out.wav"), sid});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const ToolRun to_stdout = Tool({"-t", "0.3", "-o", "-", sid});
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out.size(), 44u + 13230u * 4);
  EXPECT_EQ(to_stdout.out, ReadAll(Path("out.wav")));
}

// The tool's samples are held against the player running inside the test process. This works
// because Start adds the simple machine and the plain chip, the library defaults that RingOutput
// uses.
TEST_F(RenderToolTest, SamplesAreThePlayersRingOutput) {
  const std::vector<uint8_t> image = SweepTune();
  const std::string sid = Write("tune.sid", image);
  // 25.5 blocks: past one turn of the ring, ending inside a block.
  const std::vector<int16_t> tool = Render({"-t", "0.51"}, sid);
  ASSERT_EQ(tool.size(), 22491u * 2);
  const std::vector<int16_t> ring = RingOutput(image, 22491);
  EXPECT_TRUE(tool == ring);
  // A constant signal would make the comparison above meaningless, so the samples have to vary.
  EXPECT_NE(*std::max_element(ring.begin(), ring.end()), *std::min_element(ring.begin(), ring.end()));
}

TEST_F(RenderToolTest, WithoutATuneFileItRendersTheBuiltInTune) {
  // The build writes the built-in image beside the tool's own folder.
  std::string tool = QUAVETTE_RENDER_TOOL;
  // The path is worked out from the tool's own location. If no file is there, the read gives an
  // empty string and the test is skipped, not failed.
  const std::string image_path = tool.substr(0, tool.find_last_of('/')) + "/../tune/quavette_tune.sid";
  const std::string bytes = ReadAll(image_path);
  if (bytes.empty()) GTEST_SKIP() << "this build has no built-in tune";
  const ToolRun run = Tool({"-t", "0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Without a tune name to derive it from, the output is called quavette.wav.
  const std::vector<int16_t> samples = Samples(ReadAll(Path("quavette.wav")));
  ASSERT_EQ(samples.size(), 22050u * 2);
  EXPECT_TRUE(samples == RingOutput(std::vector<uint8_t>(bytes.begin(), bytes.end()), 22050));
}

// Only the first tune in sorted order is used, so each run picks the same one whatever order the
// folder is read in. A folder that is absent or has no tunes skips the test.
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
  std::sort(names.begin(), names.end());
  const std::string path = folder + "/" + names.front();
  const std::string bytes = ReadAll(path);
  const std::vector<int16_t> tool = Render({"-t", "2"}, path);
  ASSERT_EQ(tool.size(), 88200u * 2);
  EXPECT_TRUE(tool == RingOutput(std::vector<uint8_t>(bytes.begin(), bytes.end()), 88200));
}

// --- the compatible machine, the write trace and the warnings -------------

// Song 1 on the CIA timer; init sets the volume and a 100 Hz latch, every
// play call counts itself into voice 1's pitch: one register write a call.
std::vector<uint8_t> TimerTune() {
  // Bit 0 of the speed field puts song 1 on the timer. The timer takes one cycle more than its
  // latch value, so $267B (9851) gives 9852 cycles. Play increments its counter before storing it,
  // so the first call writes 1.
  Psid p;
  p.speed = 1;
  p.init = 0x1000;
  p.play = 0x1010;
  p.data = {
      0xA9, 0x0F,        // $1000 LDA #$0F
      0x8D, 0x18, 0xD4,  // $1002 STA $D418
      0xA9, 0x7B,        // $1005 LDA #$7B
      0x8D, 0x04, 0xDC,  // $1007 STA $DC04   latch $267B: 9,852 cycles, 100 Hz
      0xA9, 0x26,        // $100A LDA #$26
      0x8D, 0x05, 0xDC,  // $100C STA $DC05
      0x60,              // $100F RTS
      0xE6, 0x40,        // $1010 INC $40
      0xA5, 0x40,        // $1012 LDA $40
      0x8D, 0x01, 0xD4,  // $1014 STA $D401
      0x60,              // $1017 RTS
  };
  return fixture::Build(p);
}

// Each line holds the call number, the first sample of that call, the register and the value, the
// last two in hex. Init counts as call -1. Its stores to $DC04 and $DC05 are not listed, as they
// do not go to the sound chip.
TEST_F(RenderToolTest, WritesTraceEveryChipWriteWithItsCallAndFirstSampleOnBothMachines) {
  const std::string sid = Write("timer.sid", TimerTune());
  struct Case {
    Args machine;
    uint64_t cycles_per_call;  // 0: a 1/50 s frame, 882 samples
  } cases[] = {{{}, 0}, {{"-c"}, 9852}, {{"--compatible"}, 9852}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cycles_per_call);
    Args args = c.machine;
    args.insert(args.end(), {"-t", "0.03", "--writes", Path("writes.txt"), "-o", Path("out.wav"), sid});
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected = "-1 0 18 0F\n";
    for (uint64_t n = 0;; n++) {
      // Multiplying before dividing keeps rounding from adding up over the calls. At 9852 cycles
      // the calls start at samples 0, 440, 881 and 1322, so four fit below 1323; with 882-sample
      // frames only 0 and 882 do.
      const uint64_t sample = c.cycles_per_call ? n * c.cycles_per_call * 44100 / 985248 : n * 882;
      if (sample >= 1323) break;  // 0.03 s
      char line[40];
      std::snprintf(line, sizeof line, "%u %u 01 %02X\n", (unsigned)n, (unsigned)sample, (unsigned)(n + 1) & 0xFF);
      expected += line;
    }
    EXPECT_EQ(ReadAll(Path("writes.txt")), expected);
    // The simple machine says the tune wants the timer; the compatible one plays it so.
    EXPECT_EQ(run.err.find("CIA timer") != std::string::npos, c.cycles_per_call == 0) << run.err;
  }
}

// Each tune runs on both machines. The simple one must warn about the two odd tunes and point to
// --compatible, the compatible one must stay silent about them, and the ordinary tune must cause
// no warning on either.
TEST_F(RenderToolTest, WarningsNameTheCompatibleMachineWhereItHelpsAndACleanTuneHasNone) {
  Psid undocumented;
  undocumented.init = 0x1000;
  undocumented.play = 0x1000;
  undocumented.data = {0x1A, 0x60};  // NOP (undocumented, $1A); RTS
  const std::string clean = Write("clean.sid", SweepTune()), zero = Write("zero.sid", VolumeIsSongTune(2, 0)),
                    opcodes = Write("opcodes.sid", fixture::Build(undocumented));
  struct Case {
    std::string sid;
    const char *warning;  // in the simple machine's stderr; none with -c
  } cases[] = {{clean, nullptr}, {zero, "start song is 0"}, {opcodes, "undocumented 6502 opcodes"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sid);
    for (bool compatible : {false, true}) {
      Args args = {"-t", "0.1", "-o", Path("out.wav"), c.sid};
      if (compatible) args.insert(args.begin(), "-c");
      const ToolRun run = Tool(args);
      ASSERT_EQ(run.status, 0) << run.err;
      const bool warned = run.err.find("warning") != std::string::npos;
      EXPECT_EQ(warned, c.warning && !compatible) << run.err;
      if (warned) {
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--compatible"), std::string::npos) << run.err;
      }
    }
  }
  // --info renders nothing, yet it must give this warning too.
  const ToolRun info = Tool({"--info", zero});
  EXPECT_NE(info.err.find("start song is 0"), std::string::npos) << "--info warns of what init shows";
}

// The trace file is checked against the other files of the run: it may not be the WAV output or
// the tune, and with several outputs there would be no telling which one it belongs to.
TEST_F(RenderToolTest, WritesTracesOneOutputNeverTheWavFileOrTheTune) {
  const std::string sid = Write("songs.sid", VolumeIsSongTune(2, 1));
  struct Case {
    Args args;
    const char *refusal;
  } cases[] = {
      {{"-s", "all", "--writes", Path("w.txt"), sid}, "--writes traces one output"},
      {{"--writes", Path("out.wav"), "-o", Path("out.wav"), sid}, "name one file"},
      {{"--writes", sid, "-o", Path("out.wav"), sid}, "itself"},
  };
  for (const Case &c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
    EXPECT_TRUE(WavFiles().empty());
  }
  // The third case names the tune as the trace file, so its size shows whether it was overwritten.
  EXPECT_EQ(ReadAll(sid).size(), VolumeIsSongTune(2, 1).size());
}

}  // namespace

namespace {

// -u leaves the voices it names out of the mix, as the engine's mask does.
TEST_F(RenderToolTest, MuteLeavesTheNamedVoicesOutAsTheEnginesMaskDoes) {
  // Bit 0 of the mask is voice 1, so voices 2 and 3 give 2 + 4 = 6. The cases mix the short,
  // joined and long forms of the option, and naming voice 1 twice still sets its bit once: 1 + 4 =
  // 5.
  const std::vector<uint8_t> image = SweepTune();
  const std::string sid = Write("tune.sid", image);
  struct Case {
    Args args;
    uint32_t mask;
  } cases[] = {
      {{"-u", "1"}, 1}, {{"-u", "2", "--mute", "3"}, 6}, {{"-u1", "-u", "1", "--mute=3"}, 5}, {{}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mask);
    Args args = c.args;
    args.insert(args.end(), {"-m", "-t", "2"});
    const std::vector<int16_t> got = Render(args, sid);
    // A separate engine with its mask set directly is the reference. It fills one value per frame,
    // which is why the tool is run with -m.
    Engine engine;
    QuavetteEngineLoad(engine.get(), image.data(), (uint32_t)image.size());
    QuavetteEngineMuteVoices(engine.get(), c.mask);
    std::vector<int16_t> expected(2 * 44100);
    QuavetteEngineRender(engine.get(), expected.data(), (uint32_t)expected.size());
    EXPECT_EQ(got, expected);
  }
}

// The built-in tune's songs 2 (voices through a resonant filter) and 3
// (ring modulation and sync): each stem is the song with the other voices
// muted, and the stems add up to the mix wherever it does not saturate.
TEST_F(RenderToolTest, StemsAreEachVoiceAloneAndAddUpToTheMix) {
  // No tune file is named, so the tool takes the built-in tune. The stems are written beside the
  // mix as mix-v1.wav to mix-v3.wav.
  for (const char *song : {"2", "3"}) {
    SCOPED_TRACE(song);
    const ToolRun run = Tool({"-s", song, "-t", "6", "--fade", "1", "--stems", "-o", Path("mix.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<int16_t> mix = Samples(ReadAll(Path("mix.wav")));
    std::vector<std::vector<int16_t>> stems;
    // Each string lists the two voices to mute, as characters 0 and 2. The file number comes from
    // the count of stems collected so far, so "2 3" goes with voice 1.
    for (const char *others : {"2 3", "1 3", "1 2"}) {
      stems.push_back(Samples(ReadAll(Path(std::string("mix-v") + std::to_string(stems.size() + 1) + ".wav"))));
      const ToolRun alone = Tool({"-s", song, "-t", "6", "--fade", "1", "-u", std::string(1, others[0]), "-u",
                                  std::string(1, others[2]), "-o", Path("alone.wav")});
      ASSERT_EQ(alone.status, 0) << alone.err;
      EXPECT_EQ(stems.back(), Samples(ReadAll(Path("alone.wav")))) << "stem " << stems.size();
    }
    ASSERT_EQ(mix.size(), 6u * 44100 * 2);
    size_t sounding = 0;
    for (size_t i = 0; i < mix.size(); i++) {
      // The sum is an int because three 16-bit samples can exceed 16 bits. Where the mix sits at
      // either limit it may have been clipped, and the comparison is left out there.
      const int sum = stems[0][i] + stems[1][i] + stems[2][i];
      // The fade rounds each file on its own: a step apart at most per file.
      if (mix[i] > -32768 && mix[i] < 32767) ASSERT_LE(std::abs(sum - mix[i]), 3) << i;
      for (const auto &stem : stems) sounding += stem[i] != 0;
    }
    // Counts nonzero samples over all three stems. More of them than the mix has samples means
    // that at some point at least two voices sound together, so the sum is really put to the test.
    EXPECT_GT(sounding, mix.size()) << "more than one voice sounds";
  }
  // Stems are several files and standard output is one stream, so the combination is refused.
  const ToolRun piped = Tool({"--stems", "-t", "0.1", "-o", "-"});
  EXPECT_EQ(piped.status, 1);
  EXPECT_NE(piped.err.find("--stems"), std::string::npos) << piped.err;
}

}  // namespace

TEST_F(RenderToolTest, ToolDefaultsAreTheCompatibleMachineAndTheHeadersChip) {
  // Without --machine and --chip the tool plays what a C64 plays: an
  // engine on the compatible machine with the header's chip, sample for
  // sample, stereo channels alike; --machine simple --chip plain is the
  // library's default, a different sound.
  const std::vector<uint8_t> image = SweepTune();
  const std::string sid = Write("tune.sid", image);
  const std::vector<int16_t> tool = Render({"--defaults", "-m", "-t", "0.5"}, sid);
  // The buffer is larger than the engine by one alignment, because a vector of bytes promises no
  // such alignment itself. The offset added below lies between 1 and the full alignment: an
  // address that is already aligned moves on by the whole amount, and exactly the engine's size
  // still remains. The vector owns the memory and must outlive the engine.
  std::vector<uint8_t> memory(QuavetteEngineSize() + QuavetteEngineAlignment);
  void *aligned = memory.data() + (QuavetteEngineAlignment - (uintptr_t)memory.data() % QuavetteEngineAlignment);
  QuavetteEngine *engine = QuavetteEngineInit(aligned);
  QuavetteEngineSetMachine(engine, PlayerMachineCompatible);
  QuavetteEngineSetChip(engine, PlayerChipAuto);
  ASSERT_TRUE(QuavetteEngineLoad(engine, image.data(), (uint32_t)image.size()));
  std::vector<int16_t> expected(22050);
  QuavetteEngineRender(engine, expected.data(), (uint32_t)expected.size());
  EXPECT_TRUE(tool == expected);
  EXPECT_FALSE(tool == Render({"-m", "-t", "0.5"}, sid));
  // Naming both settings must give the same samples as leaving them out. The options given here
  // also keep Start from inserting its own.
  EXPECT_TRUE(Render({"--chip", "auto", "--machine", "compatible", "-m", "-t", "0.5"}, sid) == tool);
  const ToolRun bad = Tool({"--chip", "6582", sid});
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("--chip needs plain, 6581, 8580 or auto"), std::string::npos) << bad.err;
}

// The extra chip addresses sit in the last two header bytes before the data at 0x7C. Each byte
// holds the middle two digits of an address: 0x42 stands for $D420 and 0x80 for $D800. Init and
// play each land on an RTS, so the tune itself does nothing.
TEST_F(RenderToolTest, InfoShowsEachChipOfAVersion4HeaderAndWhyOneIsRefused) {
  fixture::Psid p;
  p.version = 4;
  p.data = {0x60, 0x00, 0x00, 0x60};
  std::vector<uint8_t> image = fixture::Build(p);
  image[0x77] = 0x2 << 4 | 0x1 << 6;  // 8580, the second chip a 6581
  image[0x7A] = 0x42;                  // $D420
  image[0x7B] = 0x80;                  // $D800: not a chip's address
  const std::string sid = Write("chips.sid", image);
  const ToolRun run = Tool({"--info", "--defaults", sid});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(" Clock played :\tPAL, 985,248 Hz, a VBI call every 312 x 63 cycles\n"
                         " Chip 1 :\t8580 at $D400\n Chip 2 :\t6581 at $D420\n"
                         " Chip 3 :\t$D800 refused: not in $D420-$D7E0 or $DE00-$DFE0\n"),
            std::string::npos)
      << run.out;
  // A render says so too; the plain chip, one chip, names both.
  const ToolRun render = Tool({"--defaults", "-t", "0.1", "-o", Path("out.wav"), sid});
  // With the header's chips in use, only the refused third one is left out. The plain chip is a
  // single chip, so the second and third both go unplayed and the count rises to 2.
  EXPECT_NE(render.err.find("names 1 sound chip that plays nowhere"), std::string::npos) << render.err;
  const ToolRun plain = Tool({"-t", "0.1", "-o", Path("out.wav"), sid});
  EXPECT_NE(plain.err.find("names 2 sound chips that play nowhere"), std::string::npos) << plain.err;
}
