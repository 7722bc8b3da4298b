// The models' filter curves and resonance.
//
// Each curve is the frequency at which the low-pass output of a voice of
// white noise is 3 dB down, with resonance 0, as measured chips show it
// (the 6581's flat floor below FC 256, its steep rise from 320 to 1280 and
// its flattening towards 18 kHz; the 8580's straight line of about 7 Hz
// per step, closed at 0), linear between the points. The resonance tables
// give the peak heights of the measured chips at FC 1024 (the 6581 up to
// 7.6 dB, the 8580 up to 8.5 dB) as a second-order section's 1/Q.
#include "model_filter.h"
#include "model_fixed.h"

namespace {

struct CurvePoint {
  uint16_t fc;
  uint16_t hz;
};

const CurvePoint k6581Curve[] = {
    {0, 320},      {256, 355},    {320, 441},    {384, 614},    {448, 1077},   {512, 1540},
    {576, 2229},   {640, 3435},   {704, 4199},   {768, 4996},   {832, 6804},   {896, 7537},
    {960, 9141},   {1024, 9442},  {1088, 10110}, {1152, 11197}, {1216, 12662}, {1280, 13300},
    {1408, 14900}, {1536, 16000}, {1664, 16800}, {1792, 17200}, {1920, 17600}, {2047, 18000},
};

const int32_t kDamping[2][16] = {
    {92683, 92683, 92683, 85350, 82282, 77730, 72616, 68511, 62804, 58083, 53927, 48855, 44463,
     39043, 33590, 27967},
    {92683, 82282, 77730, 68511, 63907, 58969, 53927, 50245, 46294, 42187, 38556, 35297, 32771,
     29715, 27300, 25095},
};

}  // namespace

extern "C" uint32_t SidModelCutoffHz(uint8_t model, uint32_t fc) {
  fc &= 0x7FF;
  if (model == SidModel8580) return fc * 7;
  const uint32_t points = sizeof k6581Curve / sizeof k6581Curve[0];
  for (uint32_t i = 1; i < points; i++) {
    const CurvePoint a = k6581Curve[i - 1], b = k6581Curve[i];
    if (fc <= b.fc) return a.hz + (uint32_t)((int32_t)(b.hz - a.hz) * (int32_t)(fc - a.fc) / (b.fc - a.fc));
  }
  return k6581Curve[points - 1].hz;
}

extern "C" int32_t SidModelDamping(uint8_t model, uint32_t resonance) {
  return kDamping[model == SidModel8580 ? 1 : 0][resonance & 15];
}

extern "C" void SidModelFilterSetup(SidModel *chip) {
  const uint32_t fc = (uint32_t)(chip->registers[0x15] & 7) | ((uint32_t)chip->registers[0x16] << 3);
  const uint32_t hz = SidModelCutoffHz(chip->model, fc);
  // w = 2 sin(pi hz / step rate): half a turn times hz x steps / clock.
  const uint32_t turn = (uint32_t)(((uint64_t)hz * SidModelStepCycles << 31) / chip->clock_hz);
  chip->cutoff_coefficient = (int32_t)((2 * SidFixedSine(turn)) >> 14);
  chip->damping = SidModelDamping(chip->model, chip->registers[0x17] >> 4);
}
