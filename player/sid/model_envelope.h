// The accurate chip's envelope generator.
//
// A 15-bit rate counter counts cycles up to the period of the current
// rate (SidModelRatePeriods: attack's from the attack nibble, decay's and
// sustain's from the decay nibble, release's from the release nibble) and
// then clocks the envelope once and starts again. A counter already past
// a newly written, shorter period runs on to 0x7FFF and wraps first (the
// chip's well-known delay on such writes).
//
// Attack raises the level by one per clock up to 255, then decay takes
// over. Decay and release lower it by one every exponential_period clocks,
// a period that grows as the level falls (1 above 93, then 2, 4, 8, 16 and
// 30 below 7), which makes the stepped exponential curve; decay stops at
// the sustain level (the nibble times 17, compared for equality, so a
// sustain raised above the level lets it fall to zero), release goes on
// to zero. At zero the level is frozen until the next attack.
#ifndef QUAVETTE_SID_MODEL_ENVELOPE_H
#define QUAVETTE_SID_MODEL_ENVELOPE_H

#include "model.h"

extern "C" const uint16_t SidModelRatePeriods[16];

static inline uint8_t SidModelExponentialPeriod(uint8_t level) {
  if (level > 93) return 1;
  if (level > 54) return 2;
  if (level > 26) return 4;
  if (level > 14) return 8;
  if (level > 6) return 16;
  return 30;
}

static inline void SidModelEnvelopeClock(SidModelVoice &v) {
  if (v.envelope_state == SidModelAttack) {
    v.exponential_counter = 0;
    if (++v.level == 0xFF) {
      v.envelope_state = SidModelDecaySustain;
      v.rate_period = SidModelRatePeriods[v.attack_decay & 0x0F];
    }
    return;
  }
  if (v.frozen) return;
  if (v.envelope_state == SidModelDecaySustain && v.level == (v.sustain_release >> 4) * 0x11) return;
  if (++v.exponential_counter < SidModelExponentialPeriod(v.level)) return;
  v.exponential_counter = 0;
  if (--v.level == 0) v.frozen = 1;
}

// `cycles` at most 9, the shortest period: at most one clock per step.
static inline void SidModelEnvelopeStep(SidModelVoice &v, uint32_t cycles) {
  const uint32_t c = v.rate_counter, p = v.rate_period;
  if (c < p && c + cycles >= p) {
    v.rate_counter = (uint16_t)(c + cycles - p);
    SidModelEnvelopeClock(v);
  } else {
    v.rate_counter = (uint16_t)((c + cycles) & 0x7FFF);
  }
}

// A write of CONTROL, ATTACK/DECAY or SUSTAIN/RELEASE.
static inline void SidModelEnvelopeWrite(SidModelVoice &v, uint8_t old_control) {
  if ((v.control & 1) && !(old_control & 1)) {
    v.envelope_state = SidModelAttack;
    v.frozen = 0;
  } else if (!(v.control & 1) && (old_control & 1)) {
    v.envelope_state = SidModelRelease;
  }
  switch (v.envelope_state) {
    case SidModelAttack: v.rate_period = SidModelRatePeriods[v.attack_decay >> 4]; break;
    case SidModelDecaySustain: v.rate_period = SidModelRatePeriods[v.attack_decay & 0x0F]; break;
    default: v.rate_period = SidModelRatePeriods[v.sustain_release & 0x0F]; break;
  }
}

#endif
