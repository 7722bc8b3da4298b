// Combined waveforms, made at reset for the chip's model.
//
// With two or three waveforms selected, their outputs drive the same 12
// bit lines; a line driven low by one waveform and high by another sits
// low, and through the lines' coupling it also drags its neighbours down.
// The model is the neighbour-bit pull-down model of combined waveforms
// (A. Lankila's analysis of sampled 6581 R4AR and 8580 R5 waveforms,
// 2009): each output bit is high when a distance-weighted average of the
// ANDed input bits around it reaches a threshold. The weights fall off as
// coupling^distance. The 8580's combined waveforms keep most of the
// AND's level; the 6581's lines couple strongly, so most of its combined
// waveforms are far quieter, and with sawtooth and pulse both in (measured about 50 dB
// down) a threshold above 1 leaves nothing. The coupling and
// threshold of each pair are our own fit to the levels of the two models'
// combined waveforms (tests/sid_model/waveform_test.cpp checks them).
#include "model_waveform.h"

namespace {

struct CombinedParameters {
  uint32_t coupling;   // Q16: weight of a neighbour one bit away
  uint32_t threshold;  // Q16: share of the weighted inputs that keeps a bit high
};

// [model][table]: tri+saw, tri+pulse, saw+pulse, all three.
const CombinedParameters kCombined[2][SidModelCombinedWaves] = {
    {{36036, 50444}, {31122, 56339}, {52429, 65537}, {52429, 65537}},  // 6581
    {{21294, 44549}, {16380, 55029}, {1638, 64199}, {37674, 32104}},   // 8580
};

}  // namespace

extern "C" uint16_t SidModelCombinedValue(uint32_t index, uint8_t waves, uint32_t coupling,
                                          uint32_t threshold) {
  // The triangle's top 11 bits from the accumulator's top 12 (its lowest bit
  // is accumulator bit 11, below the index: 0 here).
  const uint32_t tri = (((index & 0x800) ? ~index : index) << 1) & 0xFFF;
  uint32_t anded = 0xFFF;
  if (waves & 1) anded &= tri;
  if (waves & 2) anded &= index;  // pulse, when it is in, is all ones here
  int64_t weight[12];
  weight[0] = 65536;
  for (int d = 1; d < 12; d++) weight[d] = (weight[d - 1] * coupling) >> 16;
  uint32_t out = 0;
  for (int bit = 0; bit < 12; bit++) {
    int64_t high = 0, total = 0;
    for (int j = 0; j < 12; j++) {
      const int d = bit > j ? bit - j : j - bit;
      total += weight[d];
      if (anded >> j & 1) high += weight[d];
    }
    if ((anded >> bit & 1) && high * 65536 >= total * (int64_t)threshold) out |= 1u << bit;
  }
  return (uint16_t)out;
}

extern "C" void SidModelMakeCombinedWaves(SidModel *chip) {
  // Which of triangle (1) and sawtooth (2) each table has; pulse is in the
  // three tables after the first.
  static const uint8_t kWaves[SidModelCombinedWaves] = {3, 1, 2, 3};
  const CombinedParameters *p = kCombined[chip->model == SidModel8580 ? 1 : 0];
  for (int t = 0; t < SidModelCombinedWaves; t++) {
    for (uint32_t i = 0; i < SidModelWaveEntries; i++) {
      chip->combined[t][i] = SidModelCombinedValue(i, kWaves[t], p[t].coupling, p[t].threshold);
    }
  }
}
