// The state-variable filter, one step per sample whether or not anything
// is routed to it or taken from it. Its state is in voice-amplitude units
// scaled by 65536; the arithmetic wraps modulo 2^32 like the chip's
// fixed-width registers would, and every shift right is arithmetic.
//   highpass = input - damping * bandpass - lowpass
//   bandpass += f * highpass,  lowpass += f * bandpass
// with f = (cutoff >> 8) / 256 (0 to 0.5) and damping = resonance / 256.
// Then the mix: (direct + the selected outputs) x volume, saturated.
//
// The recurrence is serial, so this is the one stage that runs sample by
// sample; it takes the voices' sums of the whole block from the stages
// before it. Where the render goes one sample at a time, SidFilterStep is
// the whole of it.
#ifndef QUAVETTE_SID_FILTER_H
#define QUAVETTE_SID_FILTER_H

#include "oscillator.h"
#include "sid.h"

enum : uint32_t { FilterCoefficientMax = 128 };  // FC HI $40 and up

// The latched filter and mix of one call, with the outputs as masks.
struct SidFilterSetup {
  uint32_t f, resonance;
  int32_t lowpass, bandpass, highpass;  // -1 when taken into the mix, else 0
  int32_t volume;
};

static inline int16_t SidSaturate(int32_t mixed) {
  // Saturate: a wrapped peak would click at full scale with the wrong sign.
  return (int16_t)(mixed > 32767 ? 32767 : mixed < -32768 ? -32768 : mixed);
}

// The filter's three registers, held in locals while a block runs.
struct SidFilterState {
  int32_t highpass, bandpass, lowpass;
};

// One step, for rendering one sample at a time.
static inline int32_t SidFilterStep(SidFilterState &s, const SidFilterSetup &c, int32_t input) {
  const uint32_t hp = ((uint32_t)input << 16) - (uint32_t)(s.bandpass >> 8) * c.resonance -
                      (uint32_t)s.lowpass;
  s.highpass = (int32_t)hp;
  s.bandpass = (int32_t)((uint32_t)s.bandpass + c.f * (uint32_t)(s.highpass >> 8));
  s.lowpass = (int32_t)((uint32_t)s.lowpass + c.f * (uint32_t)(s.bandpass >> 8));
  return ((s.lowpass >> 16) & c.lowpass) + ((s.bandpass >> 16) & c.bandpass) +
         ((s.highpass >> 16) & c.highpass);
}

static inline void SidMixGroup(int16_t *__restrict out, const int32_t *__restrict direct,
                               const int32_t *__restrict filtered, int32_t volume) {
  for (uint32_t j = 0; j < SidGroup; j++) out[j] = SidSaturate((direct[j] + filtered[j]) * volume);
}

// The filter over a block, then the mix into `out`: `signal` holds the
// filter's input and takes its output. A loop of its own per output
// selection kMode (bit 0 lowpass, 1 bandpass, 2 highpass) and for the top
// coefficient kF = 128 (its multiplies become shifts); kF 0 takes the
// coefficient from the setup.
//
// The recurrence bandpass -> highpass -> bandpass is the render's longest
// chain of dependent steps. Since lowpass = lowpass' + f x b, with lowpass'
// the value before its last step and b = bandpass >> 8,
//   highpass = input - damping x b - lowpass = (input - lowpass') - (damping + f) x b
// (exact, modulo 2^32): the chain no longer waits for the lowpass step. And
// each group's mix is done between the groups' steps, where it fills the
// time the next group's steps spend waiting on each other.
template <uint32_t kF, uint32_t kMode>
struct SidFilterChain {
  uint32_t f, damping_and_f, bp, lp, hp, lp_before;

  SidFilterChain(const SidFilterState &s, const SidFilterSetup &c)
      : f(kF ? kF : c.f), damping_and_f(c.resonance + (kF ? kF : c.f)), bp((uint32_t)s.bandpass),
        lp((uint32_t)s.lowpass), hp((uint32_t)s.highpass),
        lp_before(lp - f * (uint32_t)((int32_t)bp >> 8)) {}

  int32_t Step(int32_t input) {
    hp = ((uint32_t)input << 16) - lp_before - (uint32_t)((int32_t)bp >> 8) * damping_and_f;
    bp += f * (uint32_t)((int32_t)hp >> 8);
    lp_before = lp;
    lp += f * (uint32_t)((int32_t)bp >> 8);
    return ((kMode & 1) ? (int32_t)lp >> 16 : 0) + ((kMode & 2) ? (int32_t)bp >> 16 : 0) +
           ((kMode & 4) ? (int32_t)hp >> 16 : 0);
  }
};

template <uint32_t kF, uint32_t kMode>
static void SidFilterBlock(SidFilterState &s, const SidFilterSetup &c, int32_t *signal,
                           const int32_t *direct, int16_t *out, uint32_t count) {
  SidFilterChain<kF, kMode> chain(s, c);
  uint32_t i = 0;
  for (; i + SidGroup <= count; i += SidGroup) {
    for (uint32_t j = 0; j < SidGroup; j++) signal[i + j] = chain.Step(signal[i + j]);
    SidMixGroup(out + i, direct + i, signal + i, c.volume);
  }
  for (; i < count; i++) {
    signal[i] = chain.Step(signal[i]);
    out[i] = SidSaturate((direct[i] + signal[i]) * c.volume);
  }
  s.highpass = (int32_t)chain.hp;
  s.bandpass = (int32_t)chain.bp;
  s.lowpass = (int32_t)chain.lp;
}

template <uint32_t kF>
static inline void SidFilterBlockOfMode(SidFilterState &s, const SidFilterSetup &c,
                                        int32_t *signal, const int32_t *direct, int16_t *out,
                                        uint32_t count, uint32_t mode) {
  switch (mode) {
    case 0: SidFilterBlock<kF, 0>(s, c, signal, direct, out, count); break;
    case 1: SidFilterBlock<kF, 1>(s, c, signal, direct, out, count); break;
    case 2: SidFilterBlock<kF, 2>(s, c, signal, direct, out, count); break;
    case 3: SidFilterBlock<kF, 3>(s, c, signal, direct, out, count); break;
    case 4: SidFilterBlock<kF, 4>(s, c, signal, direct, out, count); break;
    case 5: SidFilterBlock<kF, 5>(s, c, signal, direct, out, count); break;
    case 6: SidFilterBlock<kF, 6>(s, c, signal, direct, out, count); break;
    default: SidFilterBlock<kF, 7>(s, c, signal, direct, out, count); break;
  }
}

// The filter over a block, in the loop for its coefficient and outputs
// (mode: bit 0 lowpass, 1 bandpass, 2 highpass).
static inline void SidFilterBlockFor(SidFilterState &s, const SidFilterSetup &c, int32_t *signal,
                                     const int32_t *direct, int16_t *out, uint32_t count,
                                     uint32_t mode) {
  if (c.f == FilterCoefficientMax) {
    SidFilterBlockOfMode<FilterCoefficientMax>(s, c, signal, direct, out, count, mode);
  } else {
    SidFilterBlockOfMode<0>(s, c, signal, direct, out, count, mode);
  }
}

// With nothing routed to the filter it only runs down: once a step leaves
// bandpass and lowpass as they were, every later step repeats it. Fills
// `filtered` with the filter's output for `count` samples.
static inline void SidFilterIdle(SidFilterState &s, const SidFilterSetup &c, int32_t *filtered,
                                 uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    const SidFilterState before = s;
    filtered[i] = SidFilterStep(s, c, 0);
    if (s.bandpass == before.bandpass && s.lowpass == before.lowpass) {
      for (uint32_t j = i + 1; j < count; j++) filtered[j] = filtered[i];
      return;
    }
  }
}

// The mix: (direct + filtered) x volume, saturated; whole groups first.
static inline void SidMix(const int32_t *direct, const int32_t *filtered, int32_t volume,
                          int16_t *out, uint32_t count) {
  uint32_t i = 0;
  for (; i + SidGroup <= count; i += SidGroup) SidMixGroup(out + i, direct + i, filtered + i, volume);
  for (; i < count; i++) out[i] = SidSaturate((direct[i] + filtered[i]) * volume);
}

#endif
