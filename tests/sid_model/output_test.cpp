// The way out: the board's low-pass and the FIR's response, samples at
// instants exact in integers, levels of voices and volume samples as the
// measured chips have them, and the AC-coupled, saturating output stage.
#include <gtest/gtest.h>

#include "chip_fixture.h"
#include "sid/model_output.h"

namespace {

const double kPi = 3.14159265358979323846;

// Gain (dB) of the board's low-pass and the FIR for a sine of `hz` at the step rate.
double OutputGain(double hz) {
  auto c = chip::Make(SidModel6581);
  const uint32_t per_step = SidModelSampleRate * SidModelStepCycles;
  const double rate = (double)SidModelPalClock / SidModelStepCycles, amplitude = 8000;
  uint32_t numerator = 0, step = 0;
  std::vector<double> out;
  for (uint32_t n = 0; n < 22050; n++) {
    numerator += SidModelPalClock;
    while (numerator >= per_step) {
      numerator -= per_step;
      SidModelPushStep(*c, (int32_t)(256 * amplitude * std::sin(2 * kPi * hz * step++ / rate)));
    }
    const int32_t y = SidModelFirSample(*c, (uint32_t)((uint64_t)numerator * SidModelFirPhases / per_step));
    if (n >= 4410) out.push_back(y);
  }
  return chip::Db(chip::Rms(out) / (amplitude / std::sqrt(2.0)));
}

TEST(SidModelOutput, BoardLowPassAndNoAliasAboveTheOutputsNyquist) {
  struct Case {
    double hz, db, tolerance;
  };
  // The board's first-order RC at 15.9 kHz; above 22.6 kHz the FIR's stop band.
  const Case cases[] = {
      {1000, -0.02, 0.1}, {8000, -0.95, 0.2}, {15915, -3.0, 0.4}, {19000, -4.4, 0.8},
  };
  for (const Case &k : cases) EXPECT_NEAR(OutputGain(k.hz), k.db, k.tolerance) << k.hz << " Hz";
  for (double hz : {24000.0, 30000.0, 50000.0, 100000.0}) EXPECT_LT(OutputGain(hz), -60.0) << hz << " Hz";
}

TEST(SidModelOutput, SamplesLandOnExactCycles) {
  // After n samples the chip has run floor(n x clock / 44100) cycles, in
  // whole steps; however the samples are asked for.
  for (uint32_t clock : {(uint32_t)SidModelPalClock, (uint32_t)SidModelNtscClock}) {
    SCOPED_TRACE(clock);
    auto whole = chip::Make(SidModel8580, clock);
    auto pieces = chip::Make(SidModel8580, clock);
    for (SidModel *c : {whole.get(), pieces.get()}) chip::WriteVoice(c, 0, {0x1357, 0x800, 0x20, 0, 0});
    const uint32_t total = 10 * SidModelSampleRate;
    std::vector<int32_t> a(total, 0), b(total, 0);
    SidModelRender(whole.get(), a.data(), total);
    const uint32_t chunks[] = {1, 7, 882, 1000, 4410};
    for (uint32_t at = 0, i = 0; at < total; i++) {
      const uint32_t n = std::min(chunks[i % 5], total - at);
      SidModelRender(pieces.get(), b.data() + at, n);
      at += n;
    }
    EXPECT_EQ(a, b);
    const uint64_t steps = (uint64_t)total * clock / (SidModelSampleRate * SidModelStepCycles);
    EXPECT_EQ(whole->voices[0].accumulator, (uint32_t)(0x1357 * steps * SidModelStepCycles) & 0xFFFFFF);
  }
}

TEST(SidModelOutput, VoicesAndVolumeSamplesAsLoudAsEachModel) {
  // A full sawtooth at volume 15 (FREQ $0800) and a volume toggled between
  // 0 and 15 every 441 samples with silent voices, against the RMS and the
  // swing of the measured chips.
  struct Case {
    uint8_t model;
    double saw_rms, volume_swing;
  };
  const Case cases[] = {{SidModel6581, 1676, 6646}, {SidModel8580, 885, 597}};
  for (const Case &k : cases) {
    SCOPED_TRACE((int)k.model);
    auto c = chip::Make(k.model);
    SidModelWrite(c.get(), 0x18, 0x0F);
    chip::WriteVoice(c.get(), 0, {0x0800, 0x800, 0x21, 0x00, 0xF0});
    std::vector<int16_t> pcm = chip::Render(c.get(), 44100);
    EXPECT_NEAR(chip::Db(chip::Rms(std::vector<double>(pcm.begin() + 22050, pcm.end())) / k.saw_rms), 0, 0.5);

    auto d = chip::Make(k.model);
    std::vector<int32_t> mixed(44100, 0);
    for (uint32_t at = 0; at < mixed.size(); at += 441) {
      SidModelWrite(d.get(), 0x18, (at / 441) % 2 ? 0x0F : 0x00);
      SidModelRender(d.get(), mixed.data() + at, 441);
    }
    std::vector<int16_t> out(mixed.size());
    SidModelOutput stage;
    SidModelOutputReset(&stage);
    SidModelOutputRun(&stage, mixed.data(), out.data(), (uint32_t)mixed.size());
    const auto range = std::minmax_element(out.begin() + 22050, out.end());
    EXPECT_NEAR(chip::Db((*range.second - *range.first) / k.volume_swing), 0, 1.0);
  }
}

TEST(SidModelOutput, StageRemovesDcPassesSoundAndSaturates) {
  SidModelOutput stage;
  SidModelOutputReset(&stage);
  const uint32_t n = 2 * SidModelSampleRate;
  std::vector<int32_t> in(n);
  std::vector<int16_t> out(n);
  for (uint32_t i = 0; i < n; i++) in[i] = 12000 + (int32_t)(6000 * std::sin(2 * kPi * 1000 * i / 44100.0));
  SidModelOutputRun(&stage, in.data(), out.data(), n);
  double mean = 0;
  std::vector<double> tail(out.begin() + n / 2, out.end());
  for (double x : tail) mean += x;
  EXPECT_NEAR(mean / (double)tail.size(), 0.0, 20.0);
  EXPECT_NEAR(chip::Rms(tail), 6000 / std::sqrt(2.0), 20.0);

  SidModelOutputReset(&stage);
  const int32_t loud[3] = {50000, -50000, 1000};
  int16_t clipped[3];
  SidModelOutputRun(&stage, loud, clipped, 3);
  EXPECT_EQ(clipped[0], 32767);
  EXPECT_EQ(clipped[1], -32768);
}

TEST(SidModelOutput, RendersAddIntoTheBuffer) {
  // Two chips into one buffer: the sum of each alone.
  auto a = chip::Make(SidModel6581), b = chip::Make(SidModel8580);
  auto a2 = chip::Make(SidModel6581), b2 = chip::Make(SidModel8580);
  for (SidModel *c : {a.get(), b.get(), a2.get(), b2.get()}) {
    SidModelWrite(c, 0x18, 0x0F);
    chip::WriteVoice(c, 0, {(uint16_t)(c->model ? 0x2000 : 0x1100), 0x800, 0x41, 0x00, 0xF0});
  }
  std::vector<int32_t> both(4410, 0), one(4410, 0), other(4410, 0);
  SidModelRender(a.get(), both.data(), 4410);
  SidModelRender(b.get(), both.data(), 4410);
  SidModelRender(a2.get(), one.data(), 4410);
  SidModelRender(b2.get(), other.data(), 4410);
  for (size_t i = 0; i < both.size(); i++) ASSERT_EQ(both[i], one[i] + other[i]) << i;
}

}  // namespace
