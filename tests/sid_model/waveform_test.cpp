// Oscillators and waveforms against the chip's rules, read back through
// OSC3 as a tune reads them, and the combined-waveform tables against the
// levels measured chips give them.
#include <gtest/gtest.h>

#include "chip_fixture.h"
#include "sid/model_waveform.h"

namespace {

uint8_t Osc3(SidModel *c) { return SidModelRead(c, 0x1B); }

TEST(SidModelOscillator, Osc3ReadsTheThirdVoicesWaveformTopBits) {
  struct Case {
    uint8_t control;
    uint8_t (*expected)(uint32_t accumulator);
  };
  const Case cases[] = {
      {0x20, [](uint32_t a) { return (uint8_t)(a >> 16); }},
      {0x10, [](uint32_t a) { return (uint8_t)((((a & 0x800000) ? ~a : a) >> 15) & 0xFF); }},
      {0x40, [](uint32_t a) { return (uint8_t)((a >> 12) >= 0x600 ? 0xFF : 0x00); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.control);
    auto c = chip::Make(SidModel6581);
    chip::WriteVoice(c.get(), 2, {0x1234, 0x600, k.control, 0, 0});
    for (uint32_t cycles = SidModelStepCycles * 997; cycles < 300000; cycles += SidModelStepCycles * 997) {
      SidModelClock(c.get(), SidModelStepCycles * 997);
      const uint32_t accumulator = (uint32_t)((uint64_t)0x1234 * cycles) & 0xFFFFFF;
      ASSERT_EQ(Osc3(c.get()), k.expected(accumulator)) << "after " << cycles << " cycles";
    }
  }
}

TEST(SidModelOscillator, NoiseChangesOnlyWhenAccumulatorBit19Rises) {
  auto c = chip::Make(SidModel8580);
  chip::WriteVoice(c.get(), 2, {0x0800, 0x800, 0x80, 0, 0});  // bit 19 rises at 256 + 512 k cycles
  SidModelClock(c.get(), SidModelStepCycles);
  uint8_t last = Osc3(c.get());
  uint32_t changes = 0, cycles = SidModelStepCycles;
  std::vector<uint8_t> seen(256, 0);
  while (cycles < 512 * 400) {
    SidModelClock(c.get(), SidModelStepCycles);
    cycles += SidModelStepCycles;
    const uint8_t now = Osc3(c.get());
    if (now != last) {
      changes++;
      EXPECT_EQ(cycles % 512, 256u) << "a change off the clock at cycle " << cycles;
    }
    seen[now] = 1;
    last = now;
  }
  EXPECT_GT(changes, 300u);
  uint32_t distinct = 0;
  for (uint8_t s : seen) distinct += s;
  EXPECT_GT(distinct, 150u);  // the register's bits spread over the byte
}

TEST(SidModelOscillator, HardSyncRestartsAtTheSourcesRise) {
  auto c = chip::Make(SidModel6581);
  chip::WriteVoice(c.get(), 1, {0x0400, 0x800, 0x20, 0, 0});  // the source: 16,384 cycles a period
  chip::WriteVoice(c.get(), 2, {0x0F00, 0x800, 0x22, 0, 0});  // sawtooth, synced
  for (uint32_t i = 0; i < 200000 / SidModelStepCycles; i++) {
    SidModelClock(c.get(), SidModelStepCycles);
    const uint32_t source = c->voices[1].accumulator;
    // Since the source's last rise (bit 23 from 0 to 1 at 0x800000 + k x FREQ).
    if (source >= 0x800000) {
      const uint32_t since = (source - 0x800000) / 0x400;
      ASSERT_EQ(c->voices[2].accumulator, (0x0F00 * since) & 0xFFFFFF) << "step " << i;
    }
  }
}

TEST(SidModelOscillator, RingModulationFoldsTheTriangleByTheSourcesTopBit) {
  auto c = chip::Make(SidModel6581);
  chip::WriteVoice(c.get(), 1, {0x0777, 0x800, 0x20, 0, 0});
  chip::WriteVoice(c.get(), 2, {0x1300, 0x800, 0x14, 0, 0});
  for (int i = 0; i < 2000; i++) {
    SidModelClock(c.get(), SidModelStepCycles * 31);
    const uint32_t a = c->voices[2].accumulator, s = c->voices[1].accumulator;
    const uint32_t folded = ((a ^ s) & 0x800000) ? ~a : a;
    ASSERT_EQ(Osc3(c.get()), (uint8_t)((folded >> 15) & 0xFF));
  }
}

// AC level of a table over one cycle (pulse at PW $800 where it is in), as
// a share of a plain sawtooth's.
double TableLevel(const uint16_t *table, bool with_pulse) {
  std::vector<double> x(SidModelWaveEntries);
  for (uint32_t i = 0; i < SidModelWaveEntries; i++) x[i] = (with_pulse && i < 0x800) ? 0 : table[i];
  return chip::Rms(x) / (4096 / std::sqrt(12.0));
}

TEST(SidModelWaveform, CombinedWavesHaveTheLevelsOfMeasuredChips) {
  // RMS of the combined waveform over the sawtooth's, as chips of each
  // model play them at FREQ $0800 and PW $800.
  struct Case {
    uint8_t model;
    int table;
    double level;  // 0: silent
  };
  const Case cases[] = {
      {SidModel6581, SidModelTriSaw, 0.130},  {SidModel6581, SidModelTriPulse, 0.680},
      {SidModel6581, SidModelSawPulse, 0},    {SidModel6581, SidModelTriSawPulse, 0},
      {SidModel8580, SidModelTriSaw, 0.693},  {SidModel8580, SidModelTriPulse, 0.842},
      {SidModel8580, SidModelSawPulse, 1.051}, {SidModel8580, SidModelTriSawPulse, 0.611},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "model " << (int)k.model << " table " << k.table);
    auto c = chip::Make(k.model);
    const double level = TableLevel(c->combined[k.table], k.table != SidModelTriSaw);
    if (k.level == 0) EXPECT_LT(level, 0.01);
    else EXPECT_NEAR(chip::Db(level / k.level), 0.0, 1.0);
  }
}

TEST(SidModelWaveform, CombinedWavesKeepOnlyBitsTheAndKeeps) {
  // A line one waveform holds low stays low: every table is a subset of
  // the plain AND of its waveforms; the 6581's keep far fewer of its bits.
  for (uint8_t model : {SidModel6581, SidModel8580}) {
    auto c = chip::Make(model);
    for (int t = 0; t < SidModelCombinedWaves; t++) {
      for (uint32_t i = 0; i < SidModelWaveEntries; i++) {
        const uint32_t tri = (((i & 0x800) ? ~i : i) << 1) & 0xFFF;
        const uint32_t plain = t == SidModelTriSaw || t == SidModelTriSawPulse ? (tri & i)
                               : t == SidModelTriPulse                       ? tri
                                                                             : i;
        ASSERT_EQ(c->combined[t][i] & ~plain, 0) << "model " << (int)model << " table " << t << " at " << i;
      }
    }
  }
}

TEST(SidModelWaveform, ChipsSoundTheCombinedWaveAtItsTableLevel) {
  // Through the whole chip: $30 on the 6581 is about 18 dB below a sawtooth.
  auto level = [](uint8_t control) {
    auto c = chip::Make(SidModel6581);
    SidModelWrite(c.get(), 0x18, 0x0F);
    chip::WriteVoice(c.get(), 0, {0x0800, 0x800, control, 0x00, 0xF0});
    const std::vector<int16_t> pcm = chip::Render(c.get(), 44100);
    return chip::Rms(std::vector<double>(pcm.begin() + 22050, pcm.end()));
  };
  EXPECT_NEAR(chip::Db(level(0x31) / level(0x21)), -17.7, 1.5);
}

}  // namespace
