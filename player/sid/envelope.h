// The envelope generator: a linear 24-bit level stepped once per sample.
// The chip's exponential decay curve and its rate counter are not
// modelled; the sustain comparison is exact, and a released voice rests
// at 1/64 of the peak rather than at silence.
#ifndef QUAVETTE_SID_ENVELOPE_H
#define QUAVETTE_SID_ENVELOPE_H

#include "sid.h"

enum : int32_t {
  EnvelopePeak = 0xFFFFFF,
  EnvelopeReleaseFloor = 0x40000
};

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

#endif
