// Engines as values: several in one program, interleaved and on threads,
// each sample for sample what it renders alone; keyframe seeks against
// renders from the start; each voice's own output and the mute mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "psid_fixture.h"
#include "quavette.h"

extern "C" const unsigned char builtin_tune[];
extern "C" const unsigned int builtin_tune_size;

namespace {

struct Release {
  void operator()(QuavetteEngine *e) const { operator delete((void *)e, std::align_val_t(16)); }
};
using EnginePtr = std::unique_ptr<QuavetteEngine, Release>;

EnginePtr NewEngine() {
  return EnginePtr(QuavetteEngineInit(operator new(QuavetteEngineSize(), std::align_val_t(16))));
}

std::vector<uint8_t> ReadFile(const std::string &path) {
  std::vector<uint8_t> bytes;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
    std::fclose(f);
  }
  return bytes;
}

// The built-in tune's three songs and the corpus tunes at hand, each a
// tune and a song: different drivers, machines and chip use.
struct Piece {
  std::string name;
  std::vector<uint8_t> image;
  uint8_t song;
  uint8_t machine;
};

std::vector<Piece> Pieces() {
  const std::vector<uint8_t> builtin(builtin_tune, builtin_tune + builtin_tune_size);
  std::vector<Piece> pieces = {{"built-in 1", builtin, 0, PlayerMachineSimple},
                               {"built-in 2", builtin, 1, PlayerMachineCompatible},
                               {"built-in 3", builtin, 2, PlayerMachineSimple}};
  const std::string tunes = std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/";
  for (const char *name : {"sidm2conv/Laxity__Mission_X.sid", "sidm2conv/Hubbard_Rob__Go_Go_Dash.sid",
                           "chipdisk-nac-vol1/uc-himn.sid"}) {
    std::vector<uint8_t> image = ReadFile(tunes + name);
    if (!image.empty()) pieces.push_back({name, image, 0, PlayerMachineCompatible});
  }
  return pieces;
}

void Start(QuavetteEngine *e, const Piece &p) {
  QuavetteEngineSetMachine(e, p.machine);
  ASSERT_TRUE(QuavetteEngineLoad(e, p.image.data(), (uint32_t)p.image.size()));
  ASSERT_TRUE(QuavetteEngineStartSong(e, p.song));
}

std::vector<int16_t> RenderAlone(const Piece &p, uint32_t samples) {
  EnginePtr e = NewEngine();
  Start(e.get(), p);
  std::vector<int16_t> out(samples);
  QuavetteEngineRender(e.get(), out.data(), samples);
  return out;
}

const uint32_t kTenSeconds = 10 * QuavetteSampleRate;

TEST(Engines, InterleavedInOneThreadEachRendersWhatItRendersAlone) {
  const std::vector<Piece> pieces = Pieces();
  std::vector<EnginePtr> engines;
  std::vector<std::vector<int16_t>> out(pieces.size());
  for (const Piece &p : pieces) {
    engines.push_back(NewEngine());
    Start(engines.back().get(), p);
  }
  // Pieces of odd sizes in turn, so that every engine's calls cut across
  // the others' frames.
  for (uint32_t done = 0, step = 1; done < kTenSeconds; done += step, step = step * 7 % 1999 + 1) {
    const uint32_t n = step < kTenSeconds - done ? step : kTenSeconds - done;
    for (size_t i = 0; i < pieces.size(); i++) {
      out[i].resize(done + n);
      QuavetteEngineRender(engines[i].get(), out[i].data() + done, n);
    }
  }
  for (size_t i = 0; i < pieces.size(); i++) {
    EXPECT_EQ(out[i], RenderAlone(pieces[i], kTenSeconds)) << pieces[i].name;
  }
}

TEST(Engines, OnThreadsOfTheirOwnEachRendersWhatItRendersAlone) {
  std::vector<Piece> pieces = Pieces();
  pieces.resize(4, pieces[0]);  // at least four, the built-in tune's first song again where the corpus is missing
  std::vector<std::vector<int16_t>> out(pieces.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < pieces.size(); i++) {
    threads.emplace_back([&, i] { out[i] = RenderAlone(pieces[i], kTenSeconds); });
  }
  for (std::thread &t : threads) t.join();
  for (size_t i = 0; i < pieces.size(); i++) {
    EXPECT_EQ(out[i], RenderAlone(pieces[i], kTenSeconds)) << pieces[i].name;
  }
}

TEST(Engines, TheDefaultEngineIsOneOfThemAndTuneInfoFollowsItAlone) {
  const Piece p = Pieces()[0];
  PlayerSetMachine(PlayerMachineSimple);
  ASSERT_TRUE(PlayerLoad(p.image.data(), (uint32_t)p.image.size()));
  const TuneInfo before = tune_info;
  EnginePtr other = NewEngine();
  const Piece second = Pieces()[1];
  Start(other.get(), second);
  EXPECT_EQ(0, std::memcmp(&before, &tune_info, sizeof before)) << "another engine's load changed tune_info";
  std::vector<int16_t> out(kTenSeconds);
  PlayerRender(out.data(), kTenSeconds);
  EXPECT_EQ(out, RenderAlone(p, kTenSeconds));
}

TEST(Engines, InitRefusesMisalignedOrMissingMemory) {
  alignas(16) static uint8_t memory[1];
  EXPECT_EQ(QuavetteEngineInit(nullptr), nullptr);
  EXPECT_EQ(QuavetteEngineInit(memory + 1), nullptr);
}

// --- keyframes

// A song rendered from the start, with seeks in between; every piece
// after a seek must be the render from the start at that sample.
TEST(Keyframes, SeeksAnywhereGiveTheSamplesOfARenderFromTheStart) {
  const uint32_t interval = 4410;  // 0.1 s, so that a few seconds cross many keyframes
  for (const Piece &p : Pieces()) {
    SCOPED_TRACE(p.name);
    const std::vector<int16_t> whole = RenderAlone(p, 30 * QuavetteSampleRate);
    EnginePtr e = NewEngine();
    QuavetteEngineSetKeyframes(e.get(), interval, 4 << 20);
    Start(e.get(), p);
    struct Step {
      const char *what;
      uint32_t seek;
    } steps[] = {
        {"forward beyond what was rendered", 10 * QuavetteSampleRate + 17},
        {"back inside", 3 * QuavetteSampleRate + 5},
        {"onto a keyframe", 20 * interval},
        {"one before a keyframe", 30 * interval - 1},
        {"to the start", 0},
        {"forward inside", 9 * QuavetteSampleRate},
        {"beyond again", 25 * QuavetteSampleRate + 441},
        {"back just behind", 25 * QuavetteSampleRate},
    };
    std::vector<int16_t> got(QuavetteSampleRate / 2);
    for (const Step &s : steps) {
      QuavetteEngineSeek(e.get(), s.seek);
      ASSERT_EQ(QuavetteEnginePosition(e.get()), s.seek) << s.what;
      QuavetteEngineRender(e.get(), got.data(), (uint32_t)got.size());
      ASSERT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + s.seek)) << s.what;
    }
  }
}

TEST(Keyframes, ASongChangeOrAMachineChangeStartsAfreshAndSeeksStayExact) {
  const Piece builtin = Pieces()[0];
  EnginePtr e = NewEngine();
  QuavetteEngineSetKeyframes(e.get(), 882 * 5, 4 << 20);
  Start(e.get(), builtin);
  QuavetteEngineSeek(e.get(), 8 * QuavetteSampleRate);  // keyframes of song 1 on the simple machine
  QuavetteEngineSetMachine(e.get(), PlayerMachineCompatible);
  ASSERT_TRUE(QuavetteEngineStartSong(e.get(), 1));
  QuavetteEngineSeek(e.get(), 6 * QuavetteSampleRate);
  QuavetteEngineSeek(e.get(), 2 * QuavetteSampleRate);
  std::vector<int16_t> got(QuavetteSampleRate);
  QuavetteEngineRender(e.get(), got.data(), (uint32_t)got.size());
  const std::vector<int16_t> whole = RenderAlone({"song 2", builtin.image, 1, PlayerMachineCompatible},
                                                 3 * QuavetteSampleRate);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + 2 * QuavetteSampleRate));
}

TEST(Keyframes, ALongSongStaysWithinTheBoundAndSeeksStayExact) {
  const Piece p = Pieces().back();
  const uint32_t bound = 64 << 10;
  EnginePtr e = NewEngine();
  QuavetteEngineSetKeyframes(e.get(), 882, bound);
  Start(e.get(), p);
  const uint32_t minutes = 3 * 60 * QuavetteSampleRate;
  QuavetteEngineSeek(e.get(), minutes);
  const KeyframeStore &k = e->keyframes;
  EXPECT_LE(k.used, bound);
  EXPECT_GT(k.interval, 882u) << "the store should have thinned out";
  EXPECT_GT(k.count, 0u);
  const std::vector<int16_t> whole = RenderAlone(p, minutes);
  std::vector<int16_t> got(QuavetteSampleRate);
  for (uint32_t at : {minutes / 3 + 11, minutes / 2, QuavetteSampleRate * 7u}) {
    QuavetteEngineSeek(e.get(), at);
    QuavetteEngineRender(e.get(), got.data(), (uint32_t)got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + at)) << at;
  }
}

// --- voices and the mute mask

// A tone on one voice, no filter, full volume. The other two voices are
// never written: from the reset they stand in attack with no waveform
// selected, a steady rise of their own, so every voice is heard.
std::vector<uint8_t> OneToneTune(int voice, uint8_t waveform) {
  const uint8_t base = (uint8_t)(7 * voice);
  fixture::Psid p;
  p.data = {
      0xA9, 0x0F, 0x8D, 0x18, 0xD4,                                    // $1000 LDA #$0F; STA $D418
      0xA9, 0x00, 0x8D, (uint8_t)(base + 5), 0xD4,                     //       LDA #$00; STA AD
      0xA9, 0xF0, 0x8D, (uint8_t)(base + 6), 0xD4,                     //       LDA #$F0; STA SR
      0xA9, 0x30, 0x8D, (uint8_t)(base + 1), 0xD4,                     //       LDA #$30; STA FREQ HI
      0xA9, 0x08, 0x8D, (uint8_t)(base + 3), 0xD4,                     //       LDA #$08; STA PW HI
      0xA9, (uint8_t)(waveform | 1), 0x8D, (uint8_t)(base + 4), 0xD4,  //       gate on
      0x60,                                                            //       RTS
  };
  p.init = 0x1000;
  p.play = (uint16_t)(0x1000 + p.data.size() - 1);  // the RTS: play does nothing
  return fixture::Build(p);
}

// The mix of the unmuted voices' own outputs, as the chip mixes them
// without the filter: the amplitudes' sum times the volume.
int16_t Mixed(const std::vector<std::vector<int16_t>> &parts, uint32_t muted, uint32_t i) {
  int32_t sum = 0;
  for (int v = 0; v < 3; v++) {
    if (!(muted >> v & 1)) sum += parts[v][i] / SidVoiceOutputScale;
  }
  return (int16_t)(sum * 15);
}

TEST(Voices, EachVoicesOutputIsWhatTheMixHearsOfItAndTheMaskLeavesItOut) {
  const uint32_t n = 3000;
  for (int voice = 0; voice < 3; voice++) {
    for (uint8_t waveform : {0x20, 0x40, 0x10}) {
      SCOPED_TRACE(testing::Message() << "voice " << voice + 1 << " waveform " << (int)waveform);
      const std::vector<uint8_t> image = OneToneTune(voice, waveform);
      EnginePtr e = NewEngine();
      for (uint32_t muted : {0u, 1u << voice, 7u & ~(1u << voice), 7u}) {
        SCOPED_TRACE(testing::Message() << "muted " << muted);
        ASSERT_TRUE(QuavetteEngineLoad(e.get(), image.data(), (uint32_t)image.size()));
        QuavetteEngineMuteVoices(e.get(), muted);
        std::vector<int16_t> mix(n), plain(n);
        std::vector<std::vector<int16_t>> parts(3, std::vector<int16_t>(n, 1));
        int16_t *outputs[3] = {parts[0].data(), parts[1].data(), parts[2].data()};
        QuavetteEngineRenderVoices(e.get(), mix.data(), outputs, n);
        bool tone_changes = false;
        for (uint32_t i = 0; i < n; i++) {
          ASSERT_EQ(mix[i], Mixed(parts, muted, i)) << i;
          tone_changes |= i && parts[voice][i] < parts[voice][i - 1];
        }
        EXPECT_TRUE(tone_changes) << "the tone's own output falls somewhere, as a wave does";
        ASSERT_TRUE(QuavetteEngineLoad(e.get(), image.data(), (uint32_t)image.size()));
        QuavetteEngineRender(e.get(), plain.data(), n);
        EXPECT_EQ(plain, mix) << "QuavetteEngineRender gives the same mix";
      }
      QuavetteEngineMuteVoices(e.get(), 0);
    }
  }
}

TEST(Voices, RenderVoicesMixIsTheRenderOnRealTunes) {
  for (const Piece &p : Pieces()) {
    SCOPED_TRACE(p.name);
    EnginePtr e = NewEngine();
    Start(e.get(), p);
    std::vector<int16_t> mix(kTenSeconds);
    std::vector<int16_t> v2(kTenSeconds);
    int16_t *outputs[3] = {nullptr, v2.data(), nullptr};
    QuavetteEngineRenderVoices(e.get(), mix.data(), outputs, kTenSeconds);
    EXPECT_EQ(mix, RenderAlone(p, kTenSeconds));
  }
}

}  // namespace
