// A voice's oscillator and waveform stage: the 28-bit phase accumulator
// with TEST and hard sync, the four waveforms, ring modulation and the
// noise generator, ANDed into one output byte (128 is the zero level).
// Combined waveforms are a plain AND; the chip's analogue mixing of them
// is not modelled.
#ifndef QUAVETTE_SID_OSCILLATOR_H
#define QUAVETTE_SID_OSCILLATOR_H

#include "sid.h"

enum : uint8_t {
  ControlGate = 0x01,
  ControlSync = 0x02,
  ControlRing = 0x04,
  ControlTest = 0x08,
  ControlTriangle = 0x10,
  ControlSawtooth = 0x20,
  ControlPulse = 0x40,
  ControlNoise = 0x80
};

enum : uint32_t {
  PhaseMask = 0x0FFFFFFF,
  PhaseTop = 0x08000000,     // bit 27: the second half of the cycle
  NoiseSeed = 0xFFFFFF
};

static inline void SidOscillatorStep(SidVoice &v, const SidVoice &modulator) {
  v.phase = (v.phase + v.increment) & PhaseMask;
  if (v.control & ControlTest) {
    v.phase = 0;
    v.noise_clock = 0;
    v.noise_shift = NoiseSeed;
  }
  // The modulator wrapped (or was held at 0) in its last step: restart at
  // the part of our own step that matches how far it ran past the wrap.
  if ((v.control & ControlSync) && modulator.phase < modulator.increment) {
    v.phase = (uint32_t)((uint64_t)modulator.phase * v.increment / modulator.increment);
  }
}

// The noise is clocked on every change of the top five phase bits, whether
// or not the noise waveform is selected.
static inline void SidNoiseStep(SidVoice &v) {
  const uint32_t clock = v.phase >> 23;
  if (clock == v.noise_clock) return;
  v.noise_clock = clock;
  uint32_t s = v.noise_shift << 1;
  s |= ((s >> 22) ^ (s >> 17)) & 1;
  v.noise_shift = s;
  v.noise_output = (uint8_t)(((s >> 22) & 1) << 7 | ((s >> 20) & 1) << 6 |
                             ((s >> 16) & 1) << 5 | ((s >> 13) & 1) << 4 |
                             ((s >> 11) & 1) << 3 | ((s >> 7) & 1) << 2 |
                             ((s >> 4) & 1) << 1 | ((s >> 2) & 1));
}

static inline uint8_t SidWaveformOutput(SidVoice &v, const SidVoice &modulator) {
  SidNoiseStep(v);
  const uint8_t control = v.control;
  uint8_t out = 0xFF;
  if (control & ControlTriangle) {
    uint8_t triangle = (uint8_t)(v.phase >> 19);
    if (v.phase & PhaseTop) triangle ^= 0xFF;
    if ((control & ControlRing) && modulator.phase < PhaseTop) triangle ^= 0xFF;
    out &= triangle;
  }
  if (control & ControlSawtooth) out &= (uint8_t)(v.phase >> 20);
  if ((control & ControlPulse) && v.phase > v.pulse_compare) out = 0;
  if (control & ControlNoise) out &= v.noise_output;
  return out;
}

#endif
