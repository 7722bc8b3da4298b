// The envelope generator: a linear 24-bit level stepped once per sample.
// The chip's exponential decay curve and its rate counter are not
// modelled; the sustain comparison is exact, and a released voice rests
// at 1/64 of the peak rather than at silence.
//
// Per sample, after the waveform:
//   attack:  level += attack step; at the peak or above: the peak, decay
//   decay:   level -= decay step; at the sustain level or below: that, sustain
//   sustain: a level off the sustain level turns to decay (the level stays)
//   release: level -= release step, never below the floor
// Within one render call the steps are constant, so the level is a ramp
// until its next change of state: each run's length takes one division.
#ifndef QUAVETTE_SID_ENVELOPE_H
#define QUAVETTE_SID_ENVELOPE_H

#include "oscillator.h"
#include "sid.h"

enum : int32_t {
  EnvelopePeak = 0xFFFFFF,
  EnvelopeReleaseFloor = 0x40000
};

// One sample's step, for rendering one sample at a time.
static inline void SidEnvelopeStep(SidVoice &v) {
  const int32_t sustain = (int32_t)(v.sustain_level << 16);
  switch (v.envelope_state) {
    case EnvelopeAttack:
      v.envelope += (int32_t)v.attack_step;
      if (v.envelope >= EnvelopePeak) {
        v.envelope = EnvelopePeak;
        v.envelope_state = EnvelopeDecay;
      }
      break;
    case EnvelopeDecay:
      v.envelope -= (int32_t)v.decay_step;
      if (v.envelope <= sustain) {
        v.envelope = sustain;
        v.envelope_state = EnvelopeSustain;
      }
      break;
    case EnvelopeSustain:
      if (v.envelope != sustain) v.envelope_state = EnvelopeDecay;
      break;
    default:  // release
      v.envelope -= (int32_t)v.release_step;
      if (v.envelope < EnvelopeReleaseFloor) v.envelope = EnvelopeReleaseFloor;
      break;
  }
}

// level[0..count) = start + (i + 1) x step, written in whole groups (up to
// SidGroup - 1 past the end, for the next run or the block's tail to cover).
static inline void SidLevelRamp(int32_t *level, int32_t start, int32_t step, uint32_t count) {
  uint32_t offset[SidGroup];  // a group's levels from the one before it
  for (uint32_t j = 0; j < SidGroup; j++) offset[j] = (j + 1) * (uint32_t)step;
  uint32_t before = (uint32_t)start;
  for (uint32_t i = 0; i < count; i += SidGroup) {
    SidRampGroup((uint32_t *)(level + i), before, offset, 0xFFFFFFFF);
    before += SidGroup * (uint32_t)step;
  }
}

// Samples until a ramp from `distance` away reaches its boundary, the
// sample that lands on it included: the least k >= 1 with k x step >= distance.
static inline uint32_t SidSamplesToReach(int32_t distance, uint32_t step) {
  return distance <= 0 ? 1 : ((uint32_t)distance + step - 1) / step;
}

// The levels of `count` samples (when `level` is given) and the state after them.
static inline void SidEnvelopeLevels(SidVoice &v, int32_t *level, uint32_t count) {
  const int32_t sustain = (int32_t)(v.sustain_level << 16);
  int32_t e = v.envelope;
  uint32_t i = 0;
  while (i < count) {
    const uint32_t left = count - i;
    int32_t step, boundary;
    uint32_t run;
    EnvelopeState next;
    switch (v.envelope_state) {
      case EnvelopeAttack:
        step = (int32_t)v.attack_step;
        boundary = EnvelopePeak;
        run = SidSamplesToReach(EnvelopePeak - e, v.attack_step);
        next = EnvelopeDecay;
        break;
      case EnvelopeDecay:
        step = -(int32_t)v.decay_step;
        boundary = sustain;
        run = SidSamplesToReach(e - sustain, v.decay_step);
        next = EnvelopeSustain;
        break;
      case EnvelopeSustain:
        step = 0;
        boundary = e;
        run = e != sustain ? 1 : left + 1;  // on the level it holds for the rest of the call
        next = e != sustain ? EnvelopeDecay : EnvelopeSustain;
        break;
      default: {
        // Below the floor after k steps: the least k with k x step > level - floor.
        step = -(int32_t)v.release_step;
        boundary = EnvelopeReleaseFloor;
        const int32_t above = e - EnvelopeReleaseFloor;
        run = above < 0 ? 1 : (uint32_t)above / v.release_step + 1;
        next = EnvelopeRelease;  // and there it stays: floor - step is below it
        break;
      }
    }
    if (run > left) {  // the ramp outlasts the call
      if (level) SidLevelRamp(level + i, e, step, left);
      e = (int32_t)((uint32_t)e + left * (uint32_t)step);
      break;
    }
    if (level) {
      SidLevelRamp(level + i, e, step, run - 1);
      level[i + run - 1] = boundary;
    }
    e = boundary;
    v.envelope_state = next;
    i += run;
    if (next == EnvelopeRelease) {  // resting at the floor from here on
      if (level) SidLevelRamp(level + i, e, 0, count - i);
      break;
    }
  }
  v.envelope = e;
}

#endif
