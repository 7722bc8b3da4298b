// The compatible machine through the engine: when play calls come (50 Hz,
// the KERNAL's 60 Hz, a programmed timer, a timer changed from play, a
// hostile latch, hours of calls), start song 0, PlayerSetMachine taking
// effect at the next load or song start, exact seeking, and the warnings
// the engine counts for the simple machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "psid_fixture.h"

namespace {

constexpr uint64_t kPalClock = 985248;

struct TimedTune {
  uint32_t speed = 1;          // song 1 on the CIA timer
  int latch = -1;              // stored by init at $DC04/$DC05 when not -1
  int latch_from_play = -1;    // stored by the third play call when not -1
  uint16_t start_song = 1;
  std::vector<uint8_t> play;   // replaces the play routine when not empty
};

void StoreLatch(std::vector<uint8_t> &code, int latch) {
  const uint8_t low = (uint8_t)latch, high = (uint8_t)(latch >> 8);
  code.insert(code.end(), {
      0xA9, low,         // LDA #low
      0x8D, 0x04, 0xDC,  // STA $DC04
      0xA9, high,        // LDA #high
      0x8D, 0x05, 0xDC,  // STA $DC05
  });
}

// Init sounds a sawtooth; every play call counts itself in $40 and stores
// the count as voice 1's pitch, one register write a call, whose time the
// write hook sees.
std::vector<uint8_t> Build(const TimedTune &t) {
  fixture::Psid p;
  p.songs = 2;
  p.start_song = t.start_song;
  p.speed = t.speed;
  p.init = 0x1000;
  p.play = 0x1100;
  std::vector<uint8_t> init = {
      0x85, 0x41,        // STA $41      the song init was given
      0xA9, 0x0F,        // LDA #$0F
      0x8D, 0x18, 0xD4,  // STA $D418    volume 15
      0xA9, 0xF0,        // LDA #$F0
      0x8D, 0x06, 0xD4,  // STA $D406    sustain 15
      0xA9, 0x21,        // LDA #$21
      0x8D, 0x04, 0xD4,  // STA $D404    sawtooth, gate
  };
  if (t.latch >= 0) StoreLatch(init, t.latch);
  init.push_back(0x60);  // RTS
  std::vector<uint8_t> play = t.play;
  if (play.empty()) {
    play = {
        0xE6, 0x40,        // INC $40
        0xA5, 0x40,        // LDA $40
        0x8D, 0x01, 0xD4,  // STA $D401
    };
    if (t.latch_from_play >= 0) {
      play.insert(play.end(), {0xC9, 0x03, 0xD0, 0x0A});  // CMP #3; BNE past the stores
      StoreLatch(play, t.latch_from_play);
    }
    play.push_back(0x60);  // RTS
  }
  p.data = init;
  p.data.resize(0x100, 0x00);
  p.data.insert(p.data.end(), play.begin(), play.end());
  return fixture::Build(p);
}

// Where each play call's pitch write came, in samples from the song's start.
std::vector<uint32_t> call_samples;
std::vector<int32_t> call_numbers;

void RecordCall(void *, int32_t, uint32_t, uint8_t, uint8_t register_number, uint8_t) {
  if (register_number != 1) return;
  call_samples.push_back(test_engine.position);
  call_numbers.push_back(test_engine.call);
}

class CompatibleEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::BareMachine();
    call_samples.clear();
    call_numbers.clear();
    QuavetteEngineSetWriteHook(&test_engine, RecordCall, nullptr);
  }
  void TearDown() override {
    QuavetteEngineSetWriteHook(&test_engine, nullptr, nullptr);
    PlayerSetMachine(PlayerMachineSimple);
    PlayerLoad(image_.data(), (uint32_t)image_.size());  // leaves the simple machine in effect
  }

  void Load(const TimedTune &t, uint8_t machine) {
    image_ = Build(t);
    PlayerSetMachine(machine);
    ASSERT_TRUE(PlayerLoad(image_.data(), (uint32_t)image_.size()));
    call_samples.clear();
    call_numbers.clear();
  }

  static void Render(uint32_t samples) {
    std::vector<int16_t> out(samples);
    PlayerRender(out.data(), samples);
  }

  std::vector<uint8_t> image_;
};

// floor(cycles so far x 44100 / 985248) for each call, from the periods.
std::vector<uint32_t> ExpectedCalls(const std::vector<uint32_t> &periods, size_t count) {
  std::vector<uint32_t> samples;
  uint64_t cycles = 0;
  for (size_t n = 0; n < count; n++) {
    samples.push_back((uint32_t)(cycles * 44100 / kPalClock));
    cycles += periods[n < periods.size() ? n : periods.size() - 1];
  }
  return samples;
}

TEST_F(CompatibleEngine, PlayCallsComeAtTheRateTheHeaderAndTheTimerGive) {
  struct Case {
    const char *what;
    TimedTune tune;
    std::vector<uint32_t> periods;  // cycles after call 0, 1, ...; the last one repeats
  } cases[] = {
      {"CIA timing without a programmed timer: the KERNAL's 60 Hz", {1, -1, -1}, {0x4025 + 1}},
      {"a programmed timer: 100 Hz", {1, 0x267B, -1}, {0x267B + 1}},
      {"a programmed timer: 4 calls a frame", {1, 0x1332, -1}, {0x1332 + 1}},
      {"a slow timer: 15 Hz", {1, 0xFFFF, -1}, {0x10000}},
      {"a latch stored by the third call sets the interval after the fourth", {1, 0x4CC7, 0x1332},
       {0x4CC8, 0x4CC8, 0x4CC8, 0x1333}},
      {"a latch of 0 is held to 256 cycles", {1, 0x0000, -1}, {256}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.tune, PlayerMachineCompatible);
    Render(44100);
    const std::vector<uint32_t> expected = ExpectedCalls(c.periods, call_samples.size());
    EXPECT_EQ(call_samples, expected);
    const uint32_t last_period = c.periods.back();
    EXPECT_NEAR((double)call_samples.size(), (double)kPalClock / last_period, 12.0) << "calls in a second";
    for (size_t n = 0; n < call_numbers.size(); n++) ASSERT_EQ(call_numbers[n], (int32_t)n);
  }
}

TEST_F(CompatibleEngine, SongsWithoutTheCiaBitStayAt50HzWhateverTheTimerHolds) {
  for (uint8_t machine : {PlayerMachineSimple, PlayerMachineCompatible}) {
    SCOPED_TRACE((int)machine);
    Load({0, 0x1332, -1}, machine);
    Render(10 * 882);
    ASSERT_EQ(call_samples.size(), 10u);
    for (uint32_t n = 0; n < 10; n++) EXPECT_EQ(call_samples[n], n * 882);
  }
  // Bit 1 is song 2's: song 1 keeps the vertical blank.
  Load({2, 0x1332, -1}, PlayerMachineCompatible);
  Render(882 * 2);
  EXPECT_EQ(call_samples, (std::vector<uint32_t>{0, 882}));
}

// Three hours of the KERNAL's 60 Hz: 648,000 calls, each exactly where the
// whole song's cycles put it, with nothing lost to rounding on the way.
TEST_F(CompatibleEngine, CallTimesDoNotDriftOverHours) {
  QuavetteEngineSetWriteHook(&test_engine, nullptr, nullptr);
  Load({1, -1, -1}, PlayerMachineCompatible);
  ASSERT_NE(test_engine.kind, nullptr);
  const uint64_t calls = 3 * 3600 * 60;
  uint64_t samples = 0;  // where the next call comes
  for (uint64_t n = 0; n < calls; n++) samples += test_engine.kind->play(&test_engine);
  EXPECT_EQ(samples, calls * 16422 * 44100 / kPalClock);
}

TEST_F(CompatibleEngine, StartSongZeroPlaysSongOne) {
  TimedTune t;
  t.start_song = 0;
  Load(t, PlayerMachineCompatible);
  EXPECT_EQ(machine_state.memory[0x41], 0x00);
  EXPECT_EQ(test_engine.song, 0);
  Load(t, PlayerMachineSimple);
  EXPECT_EQ(machine_state.memory[0x41], 0xFF) << "the simple machine passes what the header says";
}

TEST_F(CompatibleEngine, PlayerSetMachineTakesEffectAtTheNextLoadOrSongStart) {
  const TimedTune t{1, 0x267B, -1};  // 100 Hz on the compatible machine
  const std::vector<uint32_t> fast = ExpectedCalls({0x267C}, 4);
  const std::vector<uint32_t> frames = {0, 882, 1764, 2646};
  // A seek back to the start keeps the song's machine; a song start takes the chosen one.
  auto calls_after_restart = [&](uint8_t start) {
    if (start) {
      PlayerStartSong(0);
    } else {
      PlayerSeek(0);
    }
    call_samples.clear();
    Render(2647);
    return std::vector<uint32_t>(call_samples.begin(), call_samples.begin() + 4);
  };

  Load(t, PlayerMachineSimple);
  PlayerSetMachine(PlayerMachineCompatible);
  EXPECT_EQ(calls_after_restart(0), frames) << "the song in play keeps its machine";
  EXPECT_EQ(calls_after_restart(1), fast) << "a song start takes the new one";
  PlayerSetMachine(7);
  EXPECT_EQ(calls_after_restart(1), fast) << "an unknown machine is ignored";
  PlayerSetMachine(PlayerMachineSimple);
  EXPECT_EQ(calls_after_restart(0), fast);
  ASSERT_TRUE(PlayerLoad(image_.data(), (uint32_t)image_.size()));
  EXPECT_EQ(calls_after_restart(0), frames) << "a load takes the new one";
}

TEST_F(CompatibleEngine, SeekingLandsExactlyWhereAStraightRenderIsOnTheCompatibleMachine) {
  // Four calls a frame, then a slower timer from the third call on.
  Load({1, 0x1332, 0x3000}, PlayerMachineCompatible);
  const uint32_t total = 3 * 44100;
  std::vector<int16_t> straight(total);
  PlayerRender(straight.data(), total);
  bool sound = false;
  for (int16_t s : straight) sound = sound || s != 0;
  ASSERT_TRUE(sound);

  const uint32_t targets[] = {100000, 13, 44100, 44099, 0, 120000, 60001};
  for (uint32_t target : targets) {
    SCOPED_TRACE(target);
    PlayerSeek(target);
    ASSERT_EQ(PlayerPosition(), target);
    const uint32_t n = std::min<uint32_t>(5000, total - target);
    std::vector<int16_t> piece(n);
    PlayerRender(piece.data(), n);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), straight.begin() + target));
  }
}

// --- warnings ----------------------------------------------------------------

QuavetteWarnings Warnings() {
  QuavetteWarnings w;
  std::memset(&w, 0xAA, sizeof w);
  QuavetteEngineWarnings(&test_engine, &w);
  return w;
}

TEST_F(CompatibleEngine, ATuneThatPlaysAsItShouldHasNoWarnings) {
  for (uint8_t machine : {PlayerMachineSimple, PlayerMachineCompatible}) {
    Load({0, -1, -1}, machine);
    Render(10 * 882);
    const QuavetteWarnings w = Warnings();
    EXPECT_EQ(w.undocumented_run, 0u);
    EXPECT_EQ(w.calls_cut_off, 0u);
    EXPECT_EQ(w.start_song_zero, 0);
    EXPECT_EQ(w.cia_timing_at_50hz, 0);
  }
}

TEST_F(CompatibleEngine, TheSimpleMachineWarnsWhereTheCompatibleOnePlaysRight) {
  TimedTune t;
  t.speed = 0;
  t.start_song = 0;
  t.play = {0x1A, 0xE6, 0x40, 0x60};  // NOP (undocumented, $1A); INC $40; RTS
  Load(t, PlayerMachineSimple);
  Render(5 * 882);
  QuavetteWarnings w = Warnings();
  EXPECT_EQ(w.undocumented_run, 5u) << "one for each play call";
  EXPECT_EQ(w.start_song_zero, 1);

  Load(t, PlayerMachineCompatible);
  Render(5 * 882);
  w = Warnings();
  EXPECT_EQ(w.undocumented_run, 0u);
  EXPECT_EQ(w.start_song_zero, 0);

  t.speed = 1;
  t.start_song = 1;
  Load(t, PlayerMachineSimple);
  EXPECT_EQ(Warnings().cia_timing_at_50hz, 1);
  Load(t, PlayerMachineCompatible);
  EXPECT_EQ(Warnings().cia_timing_at_50hz, 0);
}

TEST_F(CompatibleEngine, TheCiaWarningFollowsTheSongsOwnSpeedBit) {
  struct Case {
    uint32_t speed;
    uint8_t song;  // 0-based
    uint8_t warned;
  } cases[] = {
      {0x00000001, 0, 1}, {0x00000001, 1, 0}, {0x00000002, 1, 1},
      {0x80000000, 30, 0}, {0x80000000, 31, 1}, {0x80000000, 200, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.speed << " song " << (int)c.song);
    TimedTune t;
    t.speed = c.speed;
    Load(t, PlayerMachineSimple);
    test_engine.info->song_count = 255;
    ASSERT_TRUE(PlayerStartSong(c.song));
    EXPECT_EQ(Warnings().cia_timing_at_50hz, c.warned);
  }
}

TEST_F(CompatibleEngine, CallsCutOffByTheBoundAreCountedAndStayWithinAFramesWorth) {
  TimedTune t;
  t.latch = 0;  // calls every 256 cycles on the compatible machine
  t.play = {
      0xE6, 0x20,        // $1100 INC $20     counts two instructions a turn
      0xD0, 0xFC,        // $1102 BNE $1100
      0xE6, 0x21,        // $1104 INC $21
      0x4C, 0x00, 0x11,  // $1106 JMP $1100   never returns
  };
  Load(t, PlayerMachineCompatible);
  Render(1);
  const uint32_t turns = machine_state.memory[0x20] | machine_state.memory[0x21] << 8;
  // 256 cycles' worth: the 2,000,000 instructions of a 1/50 s call, pro rata.
  EXPECT_LE(turns, 256u * 101 / 2);
  EXPECT_GE(turns, 256u * 101 / 2 - 300);
  EXPECT_EQ(Warnings().calls_cut_off, 1u);
  Render(881);
  EXPECT_EQ(test_engine.call, 76) << "a block of 882 samples holds 77 calls 256 cycles apart";
  EXPECT_EQ(Warnings().calls_cut_off, 77u);
}

}  // namespace

// --- a real tune -------------------------------------------------------------

double StandardDeviation(const std::vector<int16_t> &samples) {
  double mean = 0, square = 0;
  for (int16_t s : samples) mean += s;
  mean /= (double)samples.size();
  for (int16_t s : samples) square += (s - mean) * (s - mean);
  return std::sqrt(square / (double)samples.size());
}

// Its driver uses SBX ($CB) and LAX ($A7, $B3): on the simple machine the
// operand bytes run as code, every call loops to the instruction bound and
// nothing is heard; the compatible machine plays it.
TEST(CompatibleMachineOnARealTune, TheTuneThatLoopsOnSbxPlaysMusic) {
  const std::string path =
      std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/sidm2conv/LFT__A_Computer_in_My_Backpack.sid";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "the shared corpus is not on this machine";
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(5 * 44100);
  QuavetteWarnings w;

  PlayerSetMachine(PlayerMachineSimple);
  ASSERT_TRUE(PlayerLoad(image.data(), (uint32_t)image.size()));
  PlayerRender(out.data(), 5 * 882);
  QuavetteEngineWarnings(&test_engine, &w);
  EXPECT_GT(w.calls_cut_off, 0u);
  EXPECT_GT(w.undocumented_run, 0u);

  PlayerSetMachine(PlayerMachineCompatible);
  ASSERT_TRUE(PlayerLoad(image.data(), (uint32_t)image.size()));
  PlayerRender(out.data(), (uint32_t)out.size());
  QuavetteEngineWarnings(&test_engine, &w);
  EXPECT_EQ(w.calls_cut_off, 0u);
  EXPECT_GT(StandardDeviation(out), 1000.0);
  PlayerSetMachine(PlayerMachineSimple);
}
