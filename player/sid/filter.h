// The state-variable filter, one step per sample whether or not anything
// is routed to it or taken from it. Its state is in voice-amplitude units
// scaled by 65536; the arithmetic wraps modulo 2^32 like the chip's
// fixed-width registers would, and every shift right is arithmetic.
//   highpass = input - damping * bandpass - lowpass
//   bandpass += f * highpass,  lowpass += f * bandpass
// with f = (cutoff >> 8) / 256 (0 to 0.5) and damping = resonance / 256.
#ifndef QUAVETTE_SID_FILTER_H
#define QUAVETTE_SID_FILTER_H

#include "sid.h"

static inline int32_t SidFilterStep(SidState &s, int32_t input, int32_t f) {
  const uint32_t hp = ((uint32_t)input << 16) -
                      (uint32_t)(s.bandpass >> 8) * s.resonance - (uint32_t)s.lowpass;
  s.highpass = (int32_t)hp;
  s.bandpass = (int32_t)((uint32_t)s.bandpass + (uint32_t)f * (uint32_t)(s.highpass >> 8));
  s.lowpass = (int32_t)((uint32_t)s.lowpass + (uint32_t)f * (uint32_t)(s.bandpass >> 8));

  int32_t out = 0;
  if (s.lowpass_on) out += s.lowpass >> 16;
  if (s.bandpass_on) out += s.bandpass >> 16;
  if (s.highpass_on) out += s.highpass >> 16;
  return out;
}

#endif
