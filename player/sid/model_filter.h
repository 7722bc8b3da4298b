// The accurate chip's filter: a two-integrator state-variable filter run
// once per step, with each model's cutoff curve over the whole 11-bit
// register and its resonance.
//
// Per step: low += w x band; high = in - low - band / Q; band += w x high,
// with w = 2 sin(pi fc / step rate) (Q16) and 1/Q (Q16) from the tables in
// model_filter.cpp. The mode bits add the low-, band- and high-pass
// outputs (none selected: the filtered voices are silent).
#ifndef QUAVETTE_SID_MODEL_FILTER_H
#define QUAVETTE_SID_MODEL_FILTER_H

#include "model.h"

// The cutoff in Hz of an 11-bit FC value for the model.
extern "C" uint32_t SidModelCutoffHz(uint8_t model, uint32_t fc);
// 1 / Q, Q16, for the model and the resonance nibble.
extern "C" int32_t SidModelDamping(uint8_t model, uint32_t resonance);
// The filter's coefficients after a write of $D415-$D417.
extern "C" void SidModelFilterSetup(SidModel *chip);

// One step with input `in`; returns the modes' sum.
static inline int32_t SidModelFilterStep(SidModel &chip, int32_t in, uint8_t modes) {
  const int64_t w = chip.cutoff_coefficient;
  chip.lowpass += (int32_t)((w * chip.bandpass) >> 16);
  const int32_t high = in - chip.lowpass - (int32_t)(((int64_t)chip.damping * chip.bandpass) >> 16);
  chip.bandpass += (int32_t)((w * high) >> 16);
  int32_t out = 0;
  if (modes & 0x10) out += chip.lowpass;
  if (modes & 0x20) out += chip.bandpass;
  if (modes & 0x40) out += high;
  return out;
}

#endif
