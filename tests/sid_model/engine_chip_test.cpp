// The accurate chip in the engine: the header's clock for the VBI rate,
// exact over hours; OSC3 read by a tune; second and third chips at their
// addresses with tones of their own; the header's model for Auto.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "psid_image.h"

namespace {

// A caller-owned engine in aligned memory.
struct OwnEngine {
  std::vector<uint8_t> memory = std::vector<uint8_t>(QuavetteEngineSize() + QuavetteEngineAlignment);
  QuavetteEngine *e = QuavetteEngineInit(
      memory.data() + (QuavetteEngineAlignment - (uintptr_t)memory.data() % QuavetteEngineAlignment));
};

// A few 6502 instructions, enough for the tunes here.
struct Code {
  std::vector<uint8_t> bytes;
  Code &Lda(uint8_t v) { return Put({0xA9, v}); }
  Code &Sta(uint16_t a) { return Put({0x8D, (uint8_t)a, (uint8_t)(a >> 8)}); }
  Code &LdaAbs(uint16_t a) { return Put({0xAD, (uint8_t)a, (uint8_t)(a >> 8)}); }
  Code &Rts() { return Put({0x60}); }
  Code &Put(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
};

// init at $1000, play at $1003 (a JMP to the play code after init's).
std::vector<uint8_t> Tune(const Code &init, const Code &play, uint16_t flags = 0, uint8_t version = 2,
                          uint8_t second = 0, uint8_t third = 0) {
  fixture::Psid p;
  p.version = version;
  const uint16_t play_at = (uint16_t)(0x1006 + init.bytes.size());
  p.data = {0x4C, 0x06, 0x10, 0x4C, (uint8_t)play_at, (uint8_t)(play_at >> 8)};
  p.data.insert(p.data.end(), init.bytes.begin(), init.bytes.end());
  p.data.insert(p.data.end(), play.bytes.begin(), play.bytes.end());
  std::vector<uint8_t> image = fixture::Build(p);
  image[0x76] = (uint8_t)(flags >> 8);
  image[0x77] = (uint8_t)flags;
  image[0x7A] = second;
  image[0x7B] = third;
  return image;
}

struct Write {
  int32_t call;
  uint32_t sample;
  uint8_t chip, reg, value;
};

void Record(void *user, int32_t call, uint32_t sample, uint8_t chip, uint8_t reg, uint8_t value) {
  ((std::vector<Write> *)user)->push_back({call, sample, chip, reg, value});
}

TEST(AccurateEngine, VbiCallsComeEveryFrameOfTheHeadersClockExactlyForHours) {
  // The n-th call's first sample is floor(n x frame cycles x 44100 / clock):
  // three hours of calls through the engine's own arithmetic.
  for (auto clock : {std::make_pair(985248u, 19656u), std::make_pair(1022727u, 17095u)}) {
    OwnEngine own;
    QuavetteEngineSetChip(own.e, PlayerChip6581);
    own.e->chip_kind = own.e->next_chip_kind;  // as a song start makes it
    own.e->clock_hz = clock.first;
    own.e->cycle_remainder = 0;
    uint64_t sample = 0;
    const uint64_t calls = 3ull * 3600 * clock.first / clock.second;
    for (uint64_t n = 1; n <= calls; n++) {
      sample += EngineCallSamples(own.e, clock.second);
      ASSERT_EQ(sample, n * clock.second * 44100 / clock.first) << "call " << n;
    }
  }
  // And through the render, on both machines, PAL and NTSC headers.
  const Code play = Code().Lda(1).Sta(0xD400).Rts();
  for (uint8_t machine : {PlayerMachineSimple, PlayerMachineCompatible}) {
    for (auto header : {std::make_pair(0x04, 19656u), std::make_pair(0x08, 17095u)}) {
      SCOPED_TRACE(testing::Message() << "machine " << (int)machine << " flags " << header.first);
      const uint32_t clock = header.first == 0x08 ? 1022727u : 985248u;
      const std::vector<uint8_t> image = Tune(Code().Rts(), play, (uint16_t)header.first);
      OwnEngine own;
      std::vector<Write> writes;
      QuavetteEngineSetWriteHook(own.e, Record, &writes);
      QuavetteEngineSetMachine(own.e, machine);
      QuavetteEngineSetChip(own.e, PlayerChip6581);
      ASSERT_TRUE(QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size()));
      std::vector<int16_t> out(2 * 44100);
      QuavetteEngineRender(own.e, out.data(), (uint32_t)out.size());
      ASSERT_GT(writes.size(), 80u);
      for (const Write &w : writes) {
        ASSERT_EQ(w.sample, (uint64_t)w.call * header.second * 44100 / clock) << "call " << w.call;
      }
      // With the plain chip the same tune is called every 882 samples.
      OwnEngine plain;
      writes.clear();
      QuavetteEngineSetWriteHook(plain.e, Record, &writes);
      QuavetteEngineSetMachine(plain.e, machine);
      QuavetteEngineLoad(plain.e, image.data(), (uint32_t)image.size());
      QuavetteEngineRender(plain.e, out.data(), 44100);
      for (const Write &w : writes) ASSERT_EQ(w.sample, (uint32_t)w.call * 882);
    }
  }
}

TEST(AccurateEngine, TunesReadOsc3AndEnv3FromTheThirdVoice) {
  // Init starts voice 3 (sawtooth, FREQ $1234, attack 0); play copies
  // OSC3 and ENV3 into voice 1's frequency, where the hook sees them.
  const Code init = Code().Lda(0x34).Sta(0xD40E).Lda(0x12).Sta(0xD40F).Lda(0xF0).Sta(0xD414).Lda(0x21).Sta(0xD412).Rts();
  const Code play = Code().LdaAbs(0xD41B).Sta(0xD400).LdaAbs(0xD41C).Sta(0xD401).Rts();
  const std::vector<uint8_t> image = Tune(init, play);
  for (uint8_t chip : {PlayerChipPlain, PlayerChip8580}) {
    SCOPED_TRACE((int)chip);
    OwnEngine own;
    std::vector<Write> writes;
    QuavetteEngineSetWriteHook(own.e, Record, &writes);
    QuavetteEngineSetChip(own.e, chip);
    QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size());
    std::vector<int16_t> out(44100);
    QuavetteEngineRender(own.e, out.data(), (uint32_t)out.size());
    uint32_t calls = 0;
    for (const Write &w : writes) {
      if (w.call < 1 || w.reg > 1) continue;
      if (chip == PlayerChipPlain) {
        EXPECT_EQ(w.value, 0) << "the plain chip cannot be read: memory, 0";
        continue;
      }
      // The sawtooth's top byte at the call's cycle: FREQ x cycles / 2^16,
      // within the step; ENV3 at the top after the 2 ms attack.
      const uint64_t cycles = (uint64_t)w.sample * 985248 / 44100;
      if (w.reg == 0) {
        const int expected = (int)((0x1234 * cycles >> 16) & 0xFF);
        const int diff = (w.value - expected + 256) % 256;
        EXPECT_TRUE(diff <= 2 || diff >= 254) << "call " << w.call << ": " << (int)w.value << " vs " << expected;
        calls++;
      } else {
        EXPECT_GE(w.value, 0xF0) << "call " << w.call;
      }
    }
    if (chip != PlayerChipPlain) EXPECT_GT(calls, 40u);
  }
}

// The energy of `hz` in the samples (a Goertzel filter), relative to the whole without DC.
double ToneShare(const std::vector<int16_t> &x, double hz) {
  const double w = 2 * M_PI * hz / 44100, c = 2 * std::cos(w);
  double mean = 0;
  for (int16_t v : x) mean += v;
  mean /= (double)x.size();
  double s1 = 0, s2 = 0, total = 0;
  for (int16_t sample : x) {
    const double v = sample - mean;
    const double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
    total += v * v;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return total > 0 ? 2 * power / (x.size() * total) : 0;
}

TEST(AccurateEngine, SecondAndThirdChipsPlayAtTheHeadersAddresses) {
  // Each chip's voice 1 plays a triangle of its own pitch.
  struct Chip {
    uint16_t base, freq;
  };
  auto init_for = [](std::initializer_list<Chip> chips) {
    Code c;
    for (const Chip &k : chips) {
      c.Lda(0x0F).Sta(k.base + 0x18).Lda((uint8_t)k.freq).Sta(k.base).Lda((uint8_t)(k.freq >> 8)).Sta(k.base + 1);
      c.Lda(0xF0).Sta(k.base + 6).Lda(0x11).Sta(k.base + 4);
    }
    return c.Rts();
  };
  const uint16_t freqs[3] = {0x1000, 0x1700, 0x2300};
  struct Case {
    const char *what;
    uint8_t version, second, third;
    uint16_t second_base, third_base;
    uint8_t chip;
    bool tones[3];
    uint8_t not_played;
  };
  const Case cases[] = {
      {"two chips", 3, 0x42, 0, 0xD420, 0, PlayerChipAuto, {true, true, false}, 0},
      {"three chips, one at $DE00", 4, 0x50, 0xE0, 0xD500, 0xDE00, PlayerChipAuto, {true, true, true}, 0},
      // The plain chip stays as it always was: one chip, which every store
      // in $D400-$D7FF reaches, the third chip's pitch written last.
      {"the plain chip: one chip", 4, 0x42, 0x44, 0xD420, 0xD440, PlayerChipPlain, {false, false, true}, 2},
      {"a second chip at $D800 is refused", 3, 0x80, 0, 0xD800, 0, PlayerChip8580, {true, false, false}, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<Chip> chips = {{0xD400, 0x1000}, {k.second_base, 0x1700}};
    if (k.third_base) chips.push_back({k.third_base, 0x2300});
    Code init;
    if (chips.size() == 2) init = init_for({chips[0], chips[1]});
    else init = init_for({chips[0], chips[1], chips[2]});
    const std::vector<uint8_t> image = Tune(init, Code().Rts(), 0, k.version, k.second, k.third);
    OwnEngine own;
    std::vector<Write> writes;
    QuavetteEngineSetWriteHook(own.e, Record, &writes);
    QuavetteEngineSetChip(own.e, k.chip);
    ASSERT_TRUE(QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size()));
    std::vector<int16_t> out(44100);
    QuavetteEngineRender(own.e, out.data(), (uint32_t)out.size());
    const std::vector<int16_t> tail(out.begin() + 11025, out.end());
    for (int t = 0; t < 3; t++) {
      // The plain chip's own pitch: 359 / 2^28 of a cycle per sample for FREQ 1.
      const double hz = k.chip == PlayerChipPlain ? freqs[t] * 359.0 * 44100 / (1 << 28)
                                                  : freqs[t] * 985248.0 / (1 << 24);
      if (k.tones[t]) EXPECT_GT(ToneShare(tail, hz), 0.05) << "tone " << t;
      else EXPECT_LT(ToneShare(tail, hz), 0.001) << "tone " << t;
    }
    QuavetteWarnings w;
    QuavetteEngineWarnings(own.e, &w);
    EXPECT_EQ(w.chips_not_played, k.not_played);
    // The hook names the chip a store in the chip's page reaches.
    if (k.chip != PlayerChipPlain && k.second_base < 0xD800) {
      bool second_seen = false;
      for (const Write &wr : writes) second_seen |= wr.chip == 1;
      EXPECT_TRUE(second_seen);
    }
  }
}

TEST(AccurateEngine, AutoTakesTheHeadersModelAndTheSettingOverridesIt) {
  struct Case {
    uint16_t flags;
    uint8_t chip;
    uint8_t model, second_model;
  };
  // Bits 4-5 the first chip's model (1 6581, 2 8580, 3 both), 6-7 the second's (0: the first's).
  const Case cases[] = {
      {0x0000, PlayerChipAuto, SidModel6581, SidModel6581}, {0x0020, PlayerChipAuto, SidModel8580, SidModel8580},
      {0x0030, PlayerChipAuto, SidModel6581, SidModel6581}, {0x0090, PlayerChipAuto, SidModel6581, SidModel8580},
      {0x0020, PlayerChip6581, SidModel6581, SidModel6581}, {0x0010, PlayerChip8580, SidModel8580, SidModel8580},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << k.flags << " chip " << (int)k.chip);
    const std::vector<uint8_t> image = Tune(Code().Rts(), Code().Rts(), k.flags, 3, 0x42);
    OwnEngine own;
    QuavetteEngineSetChip(own.e, k.chip);
    QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size());
    ASSERT_EQ(own.e->sound.count, 2);
    EXPECT_EQ(own.e->sound.chips[0].model, k.model);
    EXPECT_EQ(own.e->sound.chips[1].model, k.second_model);
  }
  // From the next song start, not before.
  const std::vector<uint8_t> image = Tune(Code().Rts(), Code().Rts());
  OwnEngine own;
  QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size());
  QuavetteEngineSetChip(own.e, PlayerChip8580);
  EXPECT_EQ(own.e->chip_kind, nullptr);
  QuavetteEngineStartSong(own.e, 0);
  EXPECT_NE(own.e->chip_kind, nullptr);
}

TEST(AccurateEngine, SeeksGiveTheSamplesOfARenderFromTheStart) {
  // A voice whose pitch and filter move every call, on two chips, so that
  // a keyframe missing any of the chips' state shows.
  const Code init = Code().Lda(0x0F).Sta(0xD418).Lda(0x3F).Sta(0xD438).Lda(0xF1).Sta(0xD417)
                        .Lda(0xF0).Sta(0xD406).Lda(0x41).Sta(0xD404).Lda(0xF0).Sta(0xD426).Lda(0x21).Sta(0xD424).Rts();
  const Code play = Code().Put({0xE6, 0xFB, 0xA5, 0xFB}).Sta(0xD401).Sta(0xD416).Sta(0xD421).Rts();  // INC/LDA $FB
  const std::vector<uint8_t> image = Tune(init, play, 0, 3, 0x42);
  OwnEngine own;
  QuavetteEngineSetChip(own.e, PlayerChip6581);
  QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size());
  const uint32_t total = 5 * 44100;
  std::vector<int16_t> whole(total), part(4410);
  QuavetteEngineRender(own.e, whole.data(), total);
  // Back past keyframes, to the start, and forwards past the furthest one.
  for (uint32_t at : {3 * 44100u + 17, 44100u + 5, 0u, 2 * 44100u + 4000, 4 * 44100u + 100}) {
    SCOPED_TRACE(at);
    QuavetteEngineSeek(own.e, at);
    QuavetteEngineRender(own.e, part.data(), (uint32_t)part.size());
    const uint32_t n = std::min<uint32_t>((uint32_t)part.size(), total - at);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + n, whole.begin() + at));
  }
}

}  // namespace

namespace {

TEST(AccurateEngine, PlayAddressDiscoveryOnAFreshEngineReachesNoChipBeforeItIsMade) {
  // Play address 0: the loader runs init to find the IRQ vector, before the
  // song's chips exist; init's filter and volume stores must wait for them.
  fixture::Psid p;
  p.play = 0;
  p.data = {0xA9, 0x40, 0x8D, 0x16, 0xD4,  // LDA #$40; STA $D416
            0xA9, 0x0F, 0x8D, 0x18, 0xD4,  // LDA #$0F; STA $D418
            0xA9, 0x20, 0x8D, 0x14, 0x03,  // LDA #$20; STA $0314
            0xA9, 0x10, 0x8D, 0x15, 0x03,  // LDA #$10; STA $0315
            0x60};
  const std::vector<uint8_t> image = fixture::Build(p);
  OwnEngine own;
  QuavetteEngineSetChip(own.e, PlayerChipAuto);
  ASSERT_TRUE(QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size()));
  EXPECT_EQ(QuavetteEngineTuneInfo(own.e)->play_address, 0x1020);
  EXPECT_EQ(own.e->sound.chips[0].registers[0x18], 0x0F);  // from the song's own init
  std::vector<int16_t> out(4410);
  QuavetteEngineRender(own.e, out.data(), (uint32_t)out.size());
}

}  // namespace

namespace {

TEST(AccurateEngine, BackToThePlainChipPlaysAsAnEngineThatNeverLeftIt) {
  const Code init = Code().Lda(0x0F).Sta(0xD418).Lda(0x21).Sta(0xD401).Lda(0xF0).Sta(0xD406).Lda(0x41).Sta(0xD404).Rts();
  const Code play = Code().Put({0xE6, 0xFB, 0xA5, 0xFB}).Sta(0xD400).Rts();
  const std::vector<uint8_t> image = Tune(init, play);
  for (bool hook : {false, true}) {
    for (uint8_t machine : {PlayerMachineSimple, PlayerMachineCompatible}) {
      SCOPED_TRACE(testing::Message() << "hook " << hook << " machine " << (int)machine);
      std::vector<Write> seen, seen_plain;
      OwnEngine plain, switched;
      if (hook) {
        QuavetteEngineSetWriteHook(plain.e, Record, &seen_plain);
        QuavetteEngineSetWriteHook(switched.e, Record, &seen);
      }
      QuavetteEngineSetMachine(plain.e, machine);
      QuavetteEngineSetMachine(switched.e, machine);
      QuavetteEngineLoad(plain.e, image.data(), (uint32_t)image.size());
      QuavetteEngineSetChip(switched.e, PlayerChip8580);
      QuavetteEngineLoad(switched.e, image.data(), (uint32_t)image.size());
      std::vector<int16_t> a(8820), b(8820);
      QuavetteEngineRender(switched.e, b.data(), (uint32_t)b.size());
      QuavetteEngineSetChip(switched.e, PlayerChipPlain);
      QuavetteEngineRender(switched.e, b.data(), (uint32_t)b.size());  // the song in play keeps its chip
      EXPECT_NE(switched.e->chip_kind, nullptr);
      seen.clear();
      QuavetteEngineStartSong(switched.e, 0);
      QuavetteEngineRender(plain.e, a.data(), (uint32_t)a.size());
      QuavetteEngineRender(switched.e, b.data(), (uint32_t)b.size());
      EXPECT_EQ(a, b);
      EXPECT_EQ(switched.e->chip_kind, nullptr);
      // The hook sees the same stores, from init on, as on the engine that never left.
      if (hook) {
        ASSERT_EQ(seen.size(), seen_plain.size());
        EXPECT_GE(seen.size(), 10u);
        for (size_t i = 0; i < seen.size(); i++) {
          EXPECT_TRUE(seen[i].call == seen_plain[i].call && seen[i].sample == seen_plain[i].sample &&
                      seen[i].chip == 0 && seen[i].reg == seen_plain[i].reg && seen[i].value == seen_plain[i].value)
              << "store " << i;
        }
      }
    }
  }
}

}  // namespace

namespace {

TEST(AccurateEngine, TheMachineAroundTheChipDecidesWhereTheDataLoads) {
  // The header's load address counts on the compatible machine alone, an
  // accurate chip or not.
  fixture::Psid p;
  p.header_load = 0x3000;
  p.init = 0x3000;
  p.play = 0x3000;
  p.data = {0x60};  // the data block's own load address is p.load, $1000
  const std::vector<uint8_t> image = fixture::Build(p);
  for (uint8_t machine : {PlayerMachineSimple, PlayerMachineCompatible}) {
    for (uint8_t chip : {PlayerChipPlain, PlayerChip6581}) {
      SCOPED_TRACE(testing::Message() << "machine " << (int)machine << " chip " << (int)chip);
      OwnEngine own;
      QuavetteEngineSetMachine(own.e, machine);
      QuavetteEngineSetChip(own.e, chip);
      ASSERT_TRUE(QuavetteEngineLoad(own.e, image.data(), (uint32_t)image.size()));
      EXPECT_EQ(QuavetteEngineTuneInfo(own.e)->load_address, machine == PlayerMachineCompatible ? 0x3000 : 0x1000);
    }
  }
}

}  // namespace
