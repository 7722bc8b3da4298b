// Per sample the sound flows top to bottom: each voice's oscillator,
// waveform, envelope and amplitude (voice 1, 2, 3 in turn, so voice 1 sees
// voice 3 as the previous sample left it), then the filter, the volume and
// the store. Kept deliberately plain: every rule is applied on every sample.
#include "sid_oracle.h"

namespace oracle {
namespace {

// The phase is a 28-bit accumulator whose highest bit, PhaseTop, is set through the second half of
// a cycle. Envelope levels carry 16 fraction bits, so ReleaseFloor is level 4 of 255.
enum : uint32_t {
  PhaseMask = 0x0FFFFFFF,
  PhaseTop = 0x08000000,
  NoiseSeed = 0xFFFFFF,
  Peak = 0xFFFFFF,
  ReleaseFloor = 0x40000
};

// Runs once per SidRender call, so a register change reaches the sound at the next call. Phase,
// noise and envelope state are left alone and carry over.
void Latch(SidState &s) {
  const uint8_t *r = s.registers;
  for (int i = 0; i < 3; i++) {
    SidVoice &v = s.voices[i];
    const uint8_t *vr = r + 7 * i;
    v.increment = (uint32_t)(vr[0] | vr[1] << 8) * FrequencyScale;
    // The 12-bit width is aligned with the phase: $800 becomes 0x08000000, half a cycle.
    v.pulse_compare = (uint32_t)((vr[2] | vr[3] << 8) & 0x0FFF) << 16;
    v.control = vr[4];
    v.attack_step = AttackSteps[vr[5] >> 4];
    v.decay_step = DecayReleaseSteps[vr[5] & 0x0F];
    v.release_step = DecayReleaseSteps[vr[6] & 0x0F];
    v.sustain_level = vr[6] & 0xF0;
    v.filtered = (uint8_t)((r[23] >> i) & 1);
  }
  uint32_t cutoff = ((uint32_t)r[22] << 4 | (r[21] & 7)) * CutoffScale;
  // The cap keeps the coefficient SidRender derives, cutoff >> 8, within 0 to 128.
  s.cutoff = cutoff > 32768 ? 32768 : cutoff;
  s.lowpass_on = (r[24] >> 4) & 1;
  s.bandpass_on = (r[24] >> 5) & 1;
  s.highpass_on = (r[24] >> 6) & 1;
  s.voice3_on = (r[24] & 0x80) ? 0 : 1;
  s.volume = r[24] & 0x0F;
  // A higher nibble means less damping: 0 gives 307 and 15 gives 153, a factor of about 1.2 down
  // to 0.6 on the band-pass feedback.
  s.resonance = (78643u - 2621u * (r[23] >> 4)) >> 8;
}

void OscillatorStep(SidVoice &v, const SidVoice &modulator) {
  v.phase = (v.phase + v.increment) & PhaseMask;
  if (v.control & 0x08) {
    v.phase = 0;
    v.noise_clock = 0;
    v.noise_shift = NoiseSeed;
  }
  // A modulator phase below its increment means it has just wrapped; an increment of 0 fails the
  // test, so the division has no zero divisor. The new phase is the part of a step since the wrap:
  // modulator phase 100 of 400 with increment 800 gives 200.
  if ((v.control & 0x02) && modulator.phase < modulator.increment) {
    v.phase = (uint32_t)((uint64_t)modulator.phase * v.increment / modulator.increment);
  }
}

// The register shifts at most once a sample, however many clock values the phase jumped. After
// TEST both clocks are 0, so noise_output keeps its old byte until the next clock.
void NoiseStep(SidVoice &v) {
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

// Selected waveforms are ANDed together, and none selected leaves 0xFF. The noise is clocked even
// when it is not selected.
uint8_t WaveformOutput(SidVoice &v, const SidVoice &modulator) {
  NoiseStep(v);
  const uint8_t control = v.control;
  uint8_t out = 0xFF;
  if (control & 0x10) {
    uint8_t triangle = (uint8_t)(v.phase >> 19);
    if (v.phase & PhaseTop) triangle ^= 0xFF;
    if ((control & 0x04) && modulator.phase < PhaseTop) triangle ^= 0xFF;
    out &= triangle;
  }
  if (control & 0x20) out &= (uint8_t)(v.phase >> 20);
  if ((control & 0x40) && v.phase > v.pulse_compare) out = 0;
  if (control & 0x80) out &= v.noise_output;
  return out;
}

void EnvelopeStep(SidVoice &v) {
  const int32_t sustain = (int32_t)(v.sustain_level << 16);
  switch (v.envelope_state) {
    case EnvelopeAttack:
      v.envelope += (int32_t)v.attack_step;
      if (v.envelope >= (int32_t)Peak) {
        v.envelope = Peak;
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
      // A raised sustain level is reached in one jump: Decay finds the level at or below sustain
      // on the next sample and sets it there.
      if (v.envelope != sustain) v.envelope_state = EnvelopeDecay;
      break;
    default:
      v.envelope -= (int32_t)v.release_step;
      if (v.envelope < (int32_t)ReleaseFloor) v.envelope = ReleaseFloor;
      break;
  }
}

// An unheard voice still steps its oscillator and envelope, because it goes on modulating its
// neighbour.
void VoiceSample(SidVoice &v, const SidVoice &modulator, int32_t sums[2], bool heard) {
  OscillatorStep(v, modulator);
  const uint8_t wave = WaveformOutput(v, modulator);
  EnvelopeStep(v);
  if (!heard) return;
  // The product just fits 32 bits: -128 * 0xFFFFFF is -2147483520. After the shift a voice spans
  // -512 to 507.
  sums[v.filtered] += ((int32_t)wave - 128) * v.envelope >> 22;
}

// High-pass uses the previous band-pass and low-pass, then each integrator uses the value just
// computed, so the order matters. Unsigned arithmetic makes overflow wrap instead of being
// undefined.
int32_t FilterStep(SidState &s, int32_t input, int32_t f) {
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

}  // namespace

void SidRender(SidState &s, int16_t *buffer, uint32_t count) {
  Latch(s);
  const int32_t f = (int32_t)(s.cutoff >> 8);
  SidVoice &v1 = s.voices[0], &v2 = s.voices[1], &v3 = s.voices[2];
  for (uint32_t j = 0; j < count; j++) {
    int32_t sums[2] = {0, 0};
    VoiceSample(v1, v3, sums, true);
    VoiceSample(v2, v1, sums, true);
    VoiceSample(v3, v2, sums, s.voice3_on != 0);
    const int32_t mixed = (sums[0] + FilterStep(s, sums[1], f)) * (int32_t)s.volume;
    buffer[j] = (int16_t)(mixed > 32767 ? 32767 : mixed < -32768 ? -32768 : mixed);
  }
}

}  // namespace oracle
