// The filter against each model's measured responses: the cutoff curve
// over the whole register, the two-pole slopes of the modes, resonance.
#include <gtest/gtest.h>

#include "chip_fixture.h"
#include "sid/model_filter.h"

namespace {

const double kPi = 3.14159265358979323846;

// The filter's gain (dB) for a sine of `hz` through the given mode bits.
double Gain(uint8_t model, uint32_t fc, uint8_t resonance, uint8_t modes, double hz) {
  auto c = chip::Make(model);
  SidModelWrite(c.get(), 0x15, (uint8_t)(fc & 7));
  SidModelWrite(c.get(), 0x16, (uint8_t)(fc >> 3));
  SidModelWrite(c.get(), 0x17, (uint8_t)(resonance << 4 | 1));
  const double rate = (double)SidModelPalClock / SidModelStepCycles;
  const uint32_t steps = (uint32_t)(rate * 0.25), settle = steps / 2;
  const double amplitude = 1 << 19;
  std::vector<double> out;
  for (uint32_t i = 0; i < steps; i++) {
    const int32_t in = (int32_t)(amplitude * std::sin(2 * kPi * hz * i / rate));
    const int32_t y = SidModelFilterStep(*c, in, modes);
    if (i >= settle) out.push_back(y);
  }
  return chip::Db(chip::Rms(out) / (amplitude / std::sqrt(2.0)));
}

enum : uint8_t { Low = 0x10, Band = 0x20, High = 0x40 };

TEST(SidModelFilter, CutoffCurvesOverTheWholeRegister) {
  struct Case {
    uint8_t model;
    uint32_t fc;
    double hz;  // the measured chip's -3 dB point
  };
  const Case cases[] = {
      {SidModel6581, 0, 320},     {SidModel6581, 256, 355},   {SidModel6581, 512, 1540},
      {SidModel6581, 1024, 9442}, {SidModel6581, 1536, 16000}, {SidModel6581, 2047, 18000},
      {SidModel8580, 64, 452},    {SidModel8580, 1024, 7224}, {SidModel8580, 2047, 14320},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "model " << (int)k.model << " FC " << k.fc);
    EXPECT_NEAR(SidModelCutoffHz(k.model, k.fc) / k.hz, 1.0, 0.03);
    EXPECT_NEAR(Gain(k.model, k.fc, 0, Low, k.hz), -3.0, 0.7);
  }
  for (uint8_t model : {SidModel6581, SidModel8580}) {
    for (uint32_t fc = 1; fc < 2048; fc++) {
      ASSERT_GE(SidModelCutoffHz(model, fc), SidModelCutoffHz(model, fc - 1)) << "FC " << fc;
    }
  }
}

TEST(SidModelFilter, The8580ClosesAtZeroAndThe6581DoesNot) {
  EXPECT_LT(Gain(SidModel8580, 0, 0, Low, 200), -40.0);
  EXPECT_GT(Gain(SidModel6581, 0, 0, Low, 200), -1.5);
}

TEST(SidModelFilter, ModesFallAtTwelveDecibelsAnOctaveFromTheCutoff) {
  for (uint8_t model : {SidModel6581, SidModel8580}) {
    SCOPED_TRACE((int)model);
    const uint32_t fc = 512;
    const double hz = SidModelCutoffHz(model, fc);
    EXPECT_NEAR(Gain(model, fc, 0, Low, hz / 4), 0.0, 0.5);
    EXPECT_NEAR(Gain(model, fc, 0, Low, hz * 2), -12.3, 1.0);
    EXPECT_NEAR(Gain(model, fc, 0, High, hz * 4), 0.0, 0.8);
    EXPECT_NEAR(Gain(model, fc, 0, High, hz / 2), -12.3, 1.0);
    // Band-pass: its peak at the cutoff (Q, -3 dB at resonance 0), falling on both sides.
    const double peak = Gain(model, fc, 0, Band, hz);
    EXPECT_NEAR(peak, chip::Db(0.7071), 0.7);
    EXPECT_LT(Gain(model, fc, 0, Band, hz / 4), peak - 8);
    EXPECT_LT(Gain(model, fc, 0, Band, hz * 4), peak - 8);
    // Low and high together: a notch at the cutoff.
    EXPECT_LT(Gain(model, fc, 0, Low | High, hz), -15.0);
    EXPECT_GT(Gain(model, fc, 0, Low | High, hz / 8), -1.0);
  }
}

TEST(SidModelFilter, ResonancePeaksAsMeasuredChipsDo) {
  // Peak heights above the pass band at FC 1024, resonance 0, 8, 15.
  struct Case {
    uint8_t model;
    uint8_t resonance;
    double peak_db;
  };
  const Case cases[] = {
      {SidModel6581, 8, 1.5}, {SidModel6581, 15, 7.6}, {SidModel8580, 8, 3.6}, {SidModel8580, 15, 8.5},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "model " << (int)k.model << " resonance " << (int)k.resonance);
    const double hz = SidModelCutoffHz(k.model, 1024);
    double peak = -100;
    for (double f = hz * 0.5; f < hz * 1.3; f *= 1.02) peak = std::max(peak, Gain(k.model, 1024, k.resonance, Low, f));
    EXPECT_NEAR(peak, k.peak_db, 1.0);
  }
}

}  // namespace
