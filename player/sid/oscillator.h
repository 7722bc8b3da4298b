// A voice's oscillator and waveform stage: the 28-bit phase accumulator
// with TEST and hard sync, the four waveforms, ring modulation and the
// noise generator, ANDed into one output byte (128 is the zero level).
// Combined waveforms are a plain AND; the chip's analogue mixing of them
// is not modelled.
//
// Rendered a stage at a time over a block of samples (render.cpp): every
// voice's phases first, then its noise, then its waveform bytes. A phase
// array holds the phase before the block at [0] and sample i's at [1 + i],
// so a modulator's phases "as the voice sees them" are a pointer into it.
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
  NoiseSeed = 0xFFFFFF,
  NoiseClockShift = 23,      // the noise clocks on every change of phase >> 23
  NoiseStepsAtOnce = 17      // see SidNoiseClock
};

// Loops run over whole groups of samples: a fixed inner trip count is what
// lets the compiler vectorize them without a scalar remainder.
enum : uint32_t { SidGroup = 8 };

static inline uint32_t SidGroupsOf(uint32_t n) { return (n + SidGroup - 1) & ~(SidGroup - 1); }

// One group of a ramp: group[j] = (before + offset[j]) & mask.
static inline void SidRampGroup(uint32_t *__restrict group, uint32_t before,
                                const uint32_t *__restrict offset, uint32_t mask) {
  for (uint32_t j = 0; j < SidGroup; j++) group[j] = (before + offset[j]) & mask;
}

static inline void SidClearGroup(int32_t *__restrict group) {
  for (uint32_t j = 0; j < SidGroup; j++) group[j] = 0;
}

// One sample's oscillator: the step, TEST holding the phase at 0, then hard
// sync. The modulator wrapped (or was held at 0) in its last step: restart
// at the part of our own step that matches how far it ran past the wrap.
static inline uint32_t SidPhaseStep(uint32_t phase, const SidVoice &v, uint32_t modulator_phase,
                                    uint32_t modulator_increment) {
  phase = (v.control & ControlTest) ? 0 : (phase + v.increment) & PhaseMask;
  if ((v.control & ControlSync) && modulator_phase < modulator_increment) {
    phase = (uint32_t)((uint64_t)modulator_phase * v.increment / modulator_increment);
  }
  return phase;
}

// Phases of a voice without sync: a plain ramp, or 0 under TEST. Computed
// for whole groups; the samples past the block's end are never used.
static inline void SidFreePhases(uint32_t *phase, const SidVoice &v, uint32_t groups_end) {
  const uint32_t increment = (v.control & ControlTest) ? 0 : v.increment;
  const uint32_t hold = (v.control & ControlTest) ? 0u : (uint32_t)PhaseMask;
  uint32_t offset[SidGroup];  // a group's phases from the one before it
  for (uint32_t j = 0; j < SidGroup; j++) offset[j] = (j + 1) * increment;
  uint32_t before = phase[0];
  for (uint32_t i = 0; i < groups_end; i += SidGroup) {
    SidRampGroup(phase + 1 + i, before, offset, hold);
    before += SidGroup * increment;
  }
}

// Phases of a synced voice; `modulator` holds the modulator's phase as
// each sample of this voice sees it. Between two of the modulator's wraps
// the phase is a plain ramp, written in whole groups (up to SidGroup - 1
// past the run, for what follows to cover); at a wrap it restarts.
static inline void SidSyncedPhases(uint32_t *phase, const SidVoice &v, const uint32_t *modulator,
                                   uint32_t modulator_increment, uint32_t groups_end) {
  const uint32_t increment = (v.control & ControlTest) ? 0 : v.increment;
  const uint32_t hold = (v.control & ControlTest) ? 0u : (uint32_t)PhaseMask;
  uint32_t offset[SidGroup];
  for (uint32_t j = 0; j < SidGroup; j++) offset[j] = (j + 1) * increment;
  uint32_t p = phase[0];
  for (uint32_t i = 0; i < groups_end;) {
    uint32_t wrap = i;  // the next sample that sees the modulator wrapped
    while (wrap < groups_end && modulator[wrap] >= modulator_increment) wrap++;
    for (uint32_t k = i; k < wrap; k += SidGroup) {
      SidRampGroup(phase + 1 + k, p + (k - i) * increment, offset, hold);
    }
    if (wrap == groups_end) break;
    p = SidPhaseStep(p, v, modulator[wrap], modulator_increment);  // the restart alone counts
    phase[1 + wrap] = p;
    i = wrap + 1;
  }
}

// The LFSR's step: shift left, feed back bit 22 ^ bit 17 of the shifted value.
static inline uint32_t SidNoiseShift(uint32_t s) {
  s <<= 1;
  return s | (((s >> 22) ^ (s >> 17)) & 1);
}

// `steps` clocks at once. The k <= 17 new low bits come from taps 21 and 16
// of the old value only (tap 16 - k + 1 is still an old bit), so
// s' = s << k | (s ^ s >> 5) >> (17 - k), bit for bit k single steps.
static inline uint32_t SidNoiseClock(uint32_t s, uint32_t steps) {
  while (steps) {
    const uint32_t k = steps < NoiseStepsAtOnce ? steps : NoiseStepsAtOnce;
    s = s << k | (((s ^ (s >> 5)) >> (NoiseStepsAtOnce - k)) & ((1u << k) - 1));
    steps -= k;
  }
  return s;
}

// The register's states after 0 to `last` clocks into states[0..last],
// NoiseStepsAtOnce at a time from one state (as SidNoiseClock), so that
// only every 17th waits for the one before; up to 16 more are written.
static inline void SidNoiseStates(uint32_t *states, uint32_t s, uint32_t last) {
  states[0] = s;
  for (uint32_t k = 0; k < last; k += NoiseStepsAtOnce) {
    const uint32_t taps = s ^ (s >> 5);
    for (uint32_t j = 1; j <= NoiseStepsAtOnce; j++) {
      states[k + j] = s << j | ((taps >> (NoiseStepsAtOnce - j)) & ((1u << j) - 1));
    }
    s = states[k + NoiseStepsAtOnce];
  }
}

// The eight LFSR bits that reach the waveform: 22, 20, 16, 13, 11, 7, 4, 2
// to output bits 7 down to 0.
static inline uint32_t SidNoiseBits(uint32_t s) {
  return (s >> 15 & 0x80) | (s >> 14 & 0x40) | (s >> 11 & 0x20) | (s >> 9 & 0x10) |
         (s >> 8 & 0x08) | (s >> 5 & 0x04) | (s >> 3 & 0x02) | (s >> 2 & 0x01);
}

static inline uint8_t SidNoiseByte(uint32_t s) { return (uint8_t)SidNoiseBits(s); }

// One sample's noise: TEST reseeds the register, then it clocks when
// phase >> 23 has changed since its last clock.
static inline void SidNoiseStep(const SidVoice &v, uint32_t phase, uint32_t &clock,
                                uint32_t &shift, uint8_t &out) {
  if (v.control & ControlTest) {
    clock = 0;
    shift = NoiseSeed;
  }
  const uint32_t c = phase >> NoiseClockShift;
  if (c != clock) {
    clock = c;
    shift = SidNoiseShift(shift);
    out = SidNoiseByte(shift);
  }
}

// A register value whose output taps give `byte`: for a sample whose noise
// byte is not the current register's (TEST reseeds the register but keeps
// the output until the next clock).
static inline uint32_t SidNoiseTaps(uint8_t byte) {
  const uint32_t b = byte;
  return ((b >> 7) & 1) << 22 | ((b >> 6) & 1) << 20 | ((b >> 5) & 1) << 16 | ((b >> 4) & 1) << 13 |
         ((b >> 3) & 1) << 11 | ((b >> 2) & 1) << 7 | ((b >> 1) & 1) << 4 | (b & 1) << 2;
}

// The noise of a voice over `count` samples, one after the other, with each
// sample's output as register taps into `taps` (when given): the general
// form, for a synced voice whose TEST bit reseeds the register on every
// sample, or one whose output byte is not its register's.
static inline void SidNoiseSamples(SidVoice &v, const uint32_t *phase, uint32_t *taps,
                                   uint32_t count) {
  uint32_t clock = v.noise_clock, shift = v.noise_shift;
  uint8_t out = v.noise_output;
  uint32_t out_taps = SidNoiseTaps(out);
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t before = out;
    SidNoiseStep(v, phase[1 + i], clock, shift, out);
    if (out != before) out_taps = SidNoiseTaps(out);
    if (taps) taps[i] = out_taps;
  }
  v.noise_clock = clock;
  v.noise_shift = shift;
  v.noise_output = out;
}

// TEST without sync holds the phase at 0 and reseeds the register on every
// sample, so it never clocks and its output stays.
static inline void SidNoiseHeld(SidVoice &v, uint32_t *taps, uint32_t count) {
  v.noise_clock = 0;
  v.noise_shift = NoiseSeed;
  if (!taps) return;
  const uint32_t out_taps = SidNoiseTaps(v.noise_output);
  for (uint32_t i = 0; i < count; i++) taps[i] = out_taps;
}

// The same for a voice that sounds noise without TEST, its output byte
// that of its register: the register after each sample is its output.
// Without sync the phase is a ramp, and sample i has seen
//   clocks(i) = (first != clock) + (phase[i] >> 23) - (phase[0] >> 23)
// (unwrapped; i itself at 2^23 or more per sample): the register steps
// through its states once each, into `states`, and each sample picks its
// own, with no branch on the clocks, which come in no pattern a predictor
// follows. `states` has room for count + NoiseStepsAtOnce.
static inline void SidNoiseRegisters(SidVoice &v, const uint32_t *phase, uint32_t *taps,
                                     uint32_t count, uint32_t *states) {
  uint32_t clock = v.noise_clock, shift = v.noise_shift;
  if (v.control & ControlSync) {
    for (uint32_t i = 0; i < count; i++) {
      const uint32_t c = phase[1 + i] >> NoiseClockShift;
      const uint32_t clocked = 0u - (uint32_t)(c != clock);
      shift = (SidNoiseShift(shift) & clocked) | (shift & ~clocked);
      clock = c;
      taps[i] = shift;
    }
  } else {
    const uint32_t first = phase[1], increment = v.increment;
    const uint32_t at_first = (first >> NoiseClockShift) != clock;
    const bool every_sample = increment >= (1u << NoiseClockShift);
    const uint32_t last = every_sample
                              ? at_first + count - 1
                              : at_first + ((first + (count - 1) * increment) >> NoiseClockShift) -
                                    (first >> NoiseClockShift);
    SidNoiseStates(states, shift, last);
    shift = states[last];
    for (uint32_t i = 0; i < count; i++) {
      const uint32_t k = every_sample ? at_first + i
                                      : at_first + ((first + i * increment) >> NoiseClockShift) -
                                            (first >> NoiseClockShift);
      taps[i] = states[k];
    }
    clock = phase[count] >> NoiseClockShift;
  }
  v.noise_clock = clock;
  v.noise_shift = shift;
  v.noise_output = SidNoiseByte(shift);
}

// The noise of a voice nobody hears it from: only the register's state
// after `count` samples matters, so count the clocks and apply them at once.
// Without sync the phase is a ramp that moves less than 2^25 per sample:
// at 2^23 or more every sample changes phase >> 23; below, each crossing of
// a multiple of 2^23 is one change.
static inline void SidNoiseSkip(SidVoice &v, const uint32_t *phase, uint32_t count) {
  const uint32_t first = phase[1];
  uint32_t clocks = (first >> NoiseClockShift) != v.noise_clock;
  if (v.control & ControlSync) {
    for (uint32_t i = 1; i < count; i++) {
      clocks += (phase[1 + i] >> NoiseClockShift) != (phase[i] >> NoiseClockShift);
    }
  } else if (v.increment >= (1u << NoiseClockShift)) {
    clocks += count - 1;
  } else {
    clocks += ((first + (count - 1) * v.increment) >> NoiseClockShift) - (first >> NoiseClockShift);
  }
  v.noise_clock = phase[count] >> NoiseClockShift;
  if (clocks) {
    v.noise_shift = SidNoiseClock(v.noise_shift, clocks);
    v.noise_output = SidNoiseByte(v.noise_shift);
  }
}

// One sample's waveform byte for the waveform selection kWave (CONTROL >> 4;
// 16: the selection `wave` given at run time). `modulator` is the ring
// modulator's phase as this sample sees it; `ring` is 0xFF when RING is on.
template <uint32_t kWave>
static inline uint32_t SidWaveByte(uint32_t p, uint32_t modulator, uint32_t noise,
                                   uint32_t pulse_compare, uint32_t ring, uint32_t wave_bits) {
  const uint32_t wave = kWave < 16 ? kWave : wave_bits;
  uint32_t out = 0xFF;
  if (wave & 1) {
    const uint32_t flip = ((p & PhaseTop) ? 0xFF : 0) ^ (modulator < PhaseTop ? ring : 0);
    out &= ((p >> 19) & 0xFF) ^ flip;
  }
  if (wave & 2) out &= p >> 20;
  if (wave & 4) out &= p > pulse_compare ? 0 : 0xFF;
  if (wave & 8) out &= noise;
  return out;
}

// A voice's amplitude, from its waveform byte and envelope level:
//   ((wave - 128) / 128) x (level / 2^24) x 512: -512 to 507
static inline int32_t SidAmplitude(uint32_t wave, int32_t level) {
  return ((int32_t)wave - 128) * level >> 22;
}

// One group of SidAddVoice, through pointers the compiler may take as unaliased.
template <uint32_t kWave>
static inline void SidAddGroup(int32_t *__restrict out, const uint32_t *__restrict phase,
                               const uint32_t *__restrict modulator, const uint32_t *__restrict noise,
                               const int32_t *__restrict level, uint32_t pulse_compare,
                               uint32_t ring, uint32_t wave_bits) {
  for (uint32_t j = 0; j < SidGroup; j++) {
    const uint32_t noise_byte = ((kWave < 16 ? kWave : wave_bits) & 8) ? SidNoiseBits(noise[j]) : 0;
    const uint32_t wave = SidWaveByte<kWave>(phase[j], modulator[j], noise_byte, pulse_compare, ring, wave_bits);
    out[j] += SidAmplitude(wave, level[j]);
  }
}

// One voice's amplitudes over whole groups of samples, added into `sum`;
// `noise` holds the noise register (or its taps) after each sample.
template <uint32_t kWave>
static inline void SidAddVoice(int32_t *sum, const uint32_t *phase, const uint32_t *modulator,
                               const uint32_t *noise, const int32_t *level, uint32_t pulse_compare,
                               uint32_t ring, uint32_t groups_end, uint32_t wave_bits) {
  for (uint32_t i = 0; i < groups_end; i += SidGroup) {
    SidAddGroup<kWave>(sum + i, phase + i, modulator + i, noise + i, level + i, pulse_compare, ring,
                       wave_bits);
  }
}

#endif
