// Random sound-chip situations for comparing the library's staged render
// with the per-sample oracle: chip states and register files, register
// writes between calls, and call lengths. Every draw goes through
// `next(bound)`, a number below `bound`, so the unit tests feed it from a
// seeded generator and the fuzzer from its input bytes.
//
// The draws lean on the edges where a staged render can go wrong: every
// waveform selection with SYNC, RING and TEST on any voice, frequencies at
// and around the one where the noise clocks on every sample, envelope
// levels exactly on and one off the end of a run at the end of the call,
// filter coefficients 0, 128 and between, an idle filter and a running one,
// and call lengths around the block and group sizes.
#ifndef QUAVETTE_TESTS_RANDOM_CHIP_H
#define QUAVETTE_TESTS_RANDOM_CHIP_H

#include <cstdint>
#include <cstring>

#include "sid/sid.h"

namespace oracle {

enum : int32_t { Peak = 0xFFFFFF, ReleaseFloor = 0x40000 };

// The step of the state's current run, as Latch will take it from the registers.
inline int32_t RunStep(const uint8_t *voice_registers, EnvelopeState state) {
  switch (state) {
    case EnvelopeAttack: return (int32_t)AttackSteps[voice_registers[5] >> 4];
    case EnvelopeDecay: return (int32_t)DecayReleaseSteps[voice_registers[5] & 0x0F];
    default: return (int32_t)DecayReleaseSteps[voice_registers[6] & 0x0F];
  }
}

// The LFSR bits 22, 20, 16, 13, 11, 7, 4, 2 that reach the waveform.
inline uint8_t NoiseOutput(uint32_t s) {
  const int taps[8] = {22, 20, 16, 13, 11, 7, 4, 2};
  uint8_t out = 0;
  for (int tap : taps) out = (uint8_t)(out << 1 | ((s >> tap) & 1));
  return out;
}

template <class Next>
uint8_t RandomControl(Next &next) {
  uint8_t control = (uint8_t)(next(16) << 4);  // any waveform selection
  if (next(2)) control |= 0x01;                // gate
  if (next(3) == 0) control |= 0x02;           // sync
  if (next(3) == 0) control |= 0x04;           // ring
  if (next(12) == 0) control |= 0x08;          // test
  return control;
}

template <class Next>
uint16_t RandomFrequency(Next &next) {
  switch (next(6)) {
    case 0: return 0;
    case 1: return (uint16_t)(23367 + next(3) - 1);  // x 359 is about 2^23: noise on every sample
    case 2: return (uint16_t)(0xFFFF - next(4));
    case 3: return (uint16_t)next(0x200);
    default: return (uint16_t)next(0x10000);
  }
}

// A level `samples` steps of the current run away from its end, or one off.
template <class Next>
int32_t LevelNearRunEnd(Next &next, const SidState &s, int v, uint32_t samples) {
  const SidVoice &voice = s.voices[v];
  const uint8_t *r = s.registers + 7 * v;
  const int32_t step = RunStep(r, voice.envelope_state);
  const int32_t sustain = (int32_t)(r[6] & 0xF0) << 16;
  const int32_t off = (int32_t)next(3) - 1;
  int64_t level;
  switch (voice.envelope_state) {
    case EnvelopeAttack: level = Peak - (int64_t)samples * step + off; break;
    case EnvelopeDecay: level = sustain + (int64_t)samples * step + off; break;
    case EnvelopeSustain: level = sustain + off; break;
    default: level = ReleaseFloor + (int64_t)samples * step + off; break;
  }
  return level < 0 ? 0 : level > Peak ? Peak : (int32_t)level;
}

// Fills the register file and every field a render reads or carries over.
// `call_length` is the length of the first call, for the envelope edges.
template <class Next>
void RandomChip(SidState &s, Next &next, uint32_t call_length) {
  std::memset(&s, 0, sizeof s);
  for (int i = 0; i < 25; i++) s.registers[i] = (uint8_t)next(256);
  for (int v = 0; v < 3; v++) {
    uint8_t *r = s.registers + 7 * v;
    const uint16_t freq = RandomFrequency(next);
    r[0] = (uint8_t)freq;
    r[1] = (uint8_t)(freq >> 8);
    r[4] = RandomControl(next);
    SidVoice &voice = s.voices[v];
    voice.phase = (uint32_t)(next(1u << 14) << 14 | next(1u << 14));
    voice.envelope_state = (EnvelopeState)next(4);
    voice.envelope = next(2) ? (int32_t)next((uint32_t)Peak + 1)
                             : LevelNearRunEnd(next, s, v, call_length - next(2));
    if (next(4) == 0) voice.envelope = next(2) ? 0 : ReleaseFloor;
    voice.noise_clock = next(4) ? voice.phase >> 23 : (uint32_t)next(32);
    voice.noise_shift = (uint32_t)(next(1u << 16) << 16 | next(1u << 16));
    // Mostly the byte of the register, as every clock leaves it; else a
    // byte a TEST reseed left behind.
    voice.noise_output = next(4) ? NoiseOutput(voice.noise_shift) : (uint8_t)next(256);
  }
  switch (next(4)) {  // FC HI: the coefficient 0, 128 or between
    case 0: s.registers[22] = 0; break;
    case 1: s.registers[22] = (uint8_t)(0x40 + next(0xC0)); break;
    default: s.registers[22] = (uint8_t)(1 + next(0x3F)); break;
  }
  if (next(3) == 0) s.registers[23] &= 0xF0;  // nothing routed: the filter idles
  if (next(2)) {
    // A running filter; else the state the idle filter rests in.
    s.highpass = (int32_t)(next(1u << 16) << 16 | next(1u << 16));
    s.bandpass = (int32_t)(next(1u << 16) << 16 | next(1u << 16));
    s.lowpass = (int32_t)(next(1u << 16) << 16 | next(1u << 16));
    if (next(2)) {
      s.bandpass >>= 12;
      s.lowpass >>= 12;
    }
  }
}

template <class Next>
uint32_t RandomCallLength(Next &next) {
  static const uint32_t edges[] = {1, 2, 7, 8, 9, 127, 128, 129, 255, 256, 257, 882};
  switch (next(4)) {
    case 0: return edges[next(sizeof edges / sizeof edges[0])];
    case 1: return 1 + next(16);
    case 2: return 1 + next(3000);
    default: return 1 + next(900);
  }
}

// Register writes between two calls, through the chip's own write procedure
// on the chip, so that gate edges act as they do when a tune plays.
template <class Next>
void RandomWrites(SidState &s, Next &next) {
  const uint32_t writes = next(8);
  for (uint32_t i = 0; i < writes; i++) {
    const uint8_t reg = (uint8_t)next(25);
    const bool control = reg < 21 && reg % 7 == 4;
    SidWriteRegister(&s, reg, control ? RandomControl(next) : (uint8_t)next(256));
  }
}

}  // namespace oracle

#endif
