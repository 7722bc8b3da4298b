// The accurate chip's oscillators and waveform stage.
//
// Per step of `cycles` cycles (at most 16, so that bit 19 and bit 23 change
// at most once per step at FREQ $FFFF): the 24-bit accumulator adds FREQ
// each cycle, TEST holds it at 0; the noise register clocks when bit 19
// rises; hard sync restarts a voice when its source's bit 23 rises, at the
// cycle it rose. The waveforms are 12 bits: sawtooth the accumulator's top
// bits, triangle bits 11-22 folded by bit 23 (the source's bit 23 flips the
// fold under ring modulation), pulse all ones while the accumulator's top
// 12 bits are at least PW (or under TEST), noise eight register bits on the
// top eight. Two or three of triangle, sawtooth and pulse together come
// from the model's tables (model_waveform.cpp); noise with any other
// waveform is ANDed with it. With no waveform the output holds its last
// value.
#ifndef QUAVETTE_SID_MODEL_WAVEFORM_H
#define QUAVETTE_SID_MODEL_WAVEFORM_H

#include "model.h"

enum : uint32_t {
  SidModelAccumulatorMask = 0xFFFFFF,
  SidModelAccumulatorTop = 0x800000,
  SidModelNoiseClockBit = 0x080000,
  SidModelNoiseMask = 0x7FFFFF,
  SidModelNoiseSeed = 0x7FFFF8
};

enum : uint8_t {
  SidModelGate = 0x01, SidModelSync = 0x02, SidModelRing = 0x04, SidModelTest = 0x08,
  SidModelTriangle = 0x10, SidModelSawtooth = 0x20, SidModelPulse = 0x40, SidModelNoise = 0x80
};

// The combined tables' order in SidModel::combined.
enum { SidModelTriSaw = 0, SidModelTriPulse = 1, SidModelSawPulse = 2, SidModelTriSawPulse = 3 };

extern "C" void SidModelMakeCombinedWaves(SidModel *chip);

// One waveform bit of a pair of parameters (coupling, threshold), exposed for the tests.
extern "C" uint16_t SidModelCombinedValue(uint32_t index, uint8_t waves, uint32_t coupling,
                                          uint32_t threshold);

static inline void SidModelOscillatorStep(SidModelVoice &v, uint32_t cycles) {
  const uint32_t before = v.accumulator;
  if (v.control & SidModelTest) {
    v.accumulator = 0;
    v.msb_rose = 0;
    return;
  }
  const uint32_t after = (before + v.frequency * cycles) & SidModelAccumulatorMask;
  v.accumulator = after;
  v.msb_rose = (after & ~before & SidModelAccumulatorTop) != 0;
  if (v.msb_rose) v.rise_cycles = (after - SidModelAccumulatorTop) / v.frequency;
  if (after & ~before & SidModelNoiseClockBit) {
    const uint32_t n = v.noise;
    v.noise = ((n << 1) | (((n >> 22) ^ (n >> 17)) & 1)) & SidModelNoiseMask;
  }
}

// Hard sync after all three voices stepped: voice i follows voice i - 1
// (voice 0 follows voice 2).
static inline void SidModelSyncVoices(SidModelVoice *voices) {
  for (int i = 0; i < 3; i++) {
    SidModelVoice &v = voices[i];
    const SidModelVoice &source = voices[i == 0 ? 2 : i - 1];
    if ((v.control & SidModelSync) && source.msb_rose && !(v.control & SidModelTest)) {
      v.accumulator = (v.frequency * source.rise_cycles) & SidModelAccumulatorMask;
    }
  }
}

static inline uint32_t SidModelNoiseOutput(uint32_t n) {
  return ((n >> 9) & 0x800) | ((n >> 8) & 0x400) | ((n >> 5) & 0x200) | ((n >> 3) & 0x100) |
         ((n >> 2) & 0x080) | ((n << 1) & 0x040) | ((n << 3) & 0x020) | ((n << 4) & 0x010);
}

static inline uint32_t SidModelTriangleOutput(uint32_t accumulator, uint32_t fold) {
  const uint32_t t = (fold & SidModelAccumulatorTop) ? ~accumulator : accumulator;
  return (t >> 11) & 0xFFF;
}

// The voice's 12-bit waveform now; `source` is its ring modulator.
static inline uint32_t SidModelWaveOutput(const SidModel &chip, SidModelVoice &v,
                                          const SidModelVoice &source) {
  const uint32_t acc = v.accumulator;
  const uint32_t top = acc >> 12;
  const uint8_t waves = v.control >> 4;
  const uint32_t pulse = ((v.control & SidModelTest) || top >= v.pulse_width) ? 0xFFF : 0;
  uint32_t out;
  switch (waves & 7) {
    case 0: out = 0xFFF; break;
    case 1: {
      const uint32_t fold = (v.control & SidModelRing) ? acc ^ source.accumulator : acc;
      out = SidModelTriangleOutput(acc, fold);
      break;
    }
    case 2: out = top; break;
    case 3: out = chip.combined[SidModelTriSaw][top]; break;
    case 4: out = pulse; break;
    case 5: out = pulse & chip.combined[SidModelTriPulse][top]; break;
    case 6: out = pulse & chip.combined[SidModelSawPulse][top]; break;
    default: out = pulse & chip.combined[SidModelTriSawPulse][top]; break;
  }
  if (waves & 8) out &= SidModelNoiseOutput(v.noise);
  else if (waves == 0) out = v.wave;
  v.wave = (uint16_t)out;
  return out;
}

#endif
