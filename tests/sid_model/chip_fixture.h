// Shared pieces of the accurate chip's tests: a chip on the heap (the
// record is large), register writes by voice, and clocking by cycles.
#ifndef QUAVETTE_TESTS_SID_MODEL_CHIP_FIXTURE_H
#define QUAVETTE_TESTS_SID_MODEL_CHIP_FIXTURE_H

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "sid/model.h"

namespace chip {

// The caller owns the chip, already reset to the given model and clock.
inline std::unique_ptr<SidModel> Make(uint8_t model, uint32_t clock = SidModelPalClock) {
  std::unique_ptr<SidModel> c(new SidModel);
  SidModelReset(c.get(), model, clock);
  return c;
}

// The defaults give a half-width pulse (0x800 of 0x1000) and full sustain with the fastest attack,
// decay and release; control 0 leaves the gate off.
struct Voice {
  uint16_t freq = 0;
  uint16_t pw = 0x800;
  uint8_t control = 0;
  uint8_t attack_decay = 0;
  uint8_t sustain_release = 0xF0;
};

// Voices count from 0 to 2, seven registers each, so voice 2 starts at register 14.
inline void WriteVoice(SidModel *c, int v, const Voice &voice) {
  SidModelWrite(c, (uint8_t)(7 * v + 0), (uint8_t)voice.freq);
  SidModelWrite(c, (uint8_t)(7 * v + 1), (uint8_t)(voice.freq >> 8));
  SidModelWrite(c, (uint8_t)(7 * v + 2), (uint8_t)voice.pw);
  SidModelWrite(c, (uint8_t)(7 * v + 3), (uint8_t)(voice.pw >> 8));
  SidModelWrite(c, (uint8_t)(7 * v + 5), voice.attack_decay);
  SidModelWrite(c, (uint8_t)(7 * v + 6), voice.sustain_release);
  // Control goes last, out of register order, so that a gate bit finds pitch, pulse width and
  // envelope already set.
  SidModelWrite(c, (uint8_t)(7 * v + 4), voice.control);
}

// `count` samples of the chip through the output stage.
inline std::vector<int16_t> Render(SidModel *c, uint32_t count) {
  std::vector<int32_t> mixed(count, 0);
  SidModelRender(c, mixed.data(), count);
  std::vector<int16_t> out(count);
  // The output stage starts afresh on each call, while the chip runs on from where it was.
  SidModelOutput stage;
  SidModelOutputReset(&stage);
  SidModelOutputRun(&stage, mixed.data(), out.data(), count);
  return out;
}

// The mean is taken out first, so a constant offset adds nothing: {1, 3} gives 1. `from` skips
// leading samples and must stay below x.size().
inline double Rms(const std::vector<double> &x, size_t from = 0) {
  double mean = 0, power = 0;
  for (size_t i = from; i < x.size(); i++) mean += x[i];
  mean /= (double)(x.size() - from);
  for (size_t i = from; i < x.size(); i++) power += (x[i] - mean) * (x[i] - mean);
  return std::sqrt(power / (double)(x.size() - from));
}

// For amplitude ratios, hence 20: a ratio of 10 gives 20 dB.
inline double Db(double ratio) { return 20 * std::log10(ratio); }

}  // namespace chip

#endif
