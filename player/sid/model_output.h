// The accurate chip's way from steps to samples: the board's low-pass at
// the step rate, then a windowed-sinc FIR evaluated at each 44100 Hz
// sample's instant (model_output.cpp makes its phases).
#ifndef QUAVETTE_SID_MODEL_OUTPUT_H
#define QUAVETTE_SID_MODEL_OUTPUT_H

#include "model.h"

enum : uint32_t {
  SidModelFirShift = 14,         // the FIR's coefficients are Q14; each phase sums to 1
  SidModelBoardLowpassHz = 15915  // the C64's output RC: 10 kOhm, 1 nF
};

extern "C" void SidModelMakeFir(SidModel *chip);
extern "C" int32_t SidModelBoardCoefficient(uint32_t clock_hz);

// One step's output (sample units x 256) into the board's low-pass and the FIR's ring.
static inline void SidModelPushStep(SidModel &chip, int32_t sample_x256) {
  chip.board_lowpass += (int32_t)(((int64_t)(sample_x256 - chip.board_lowpass) * chip.board_coefficient) >> 16);
  int32_t s = (chip.board_lowpass + 128) >> 8;
  if (s > 32767) s = 32767;
  if (s < -32768) s = -32768;
  const uint32_t at = chip.ring_position;
  chip.ring[at] = (int16_t)s;
  chip.ring[at + SidModelFirTaps] = (int16_t)s;
  chip.ring_position = (at + 1) & (SidModelFirTaps - 1);
}

static inline int32_t SidModelFirSample(const SidModel &chip, uint32_t phase) {
  const int16_t *__restrict x = chip.ring + chip.ring_position;
  const int16_t *__restrict c = chip.fir[phase];
  int32_t sum = 0;
  for (uint32_t i = 0; i < SidModelFirTaps; i++) sum += (int32_t)x[i] * c[i];
  return (sum + (1 << (SidModelFirShift - 1))) >> SidModelFirShift;
}

#endif
