// SidRender: latch the register file once, then make `count` samples.
//
// Per sample the sound flows top to bottom: each voice's oscillator,
// waveform, envelope and amplitude (voice 1, 2, 3 in turn, so voice 1 sees
// voice 3 as the previous sample left it), then the filter, the volume and
// the store. Register writes between two calls all take effect at the
// first sample of the next call; only the gate acts earlier.
#include "envelope.h"
#include "filter.h"
#include "oscillator.h"
#include "sid.h"

namespace {

void Latch(SidState &s) {
  const uint8_t *r = s.registers;
  for (int i = 0; i < 3; i++) {
    SidVoice &v = s.voices[i];
    const uint8_t *vr = r + 7 * i;
    v.increment = (uint32_t)(vr[0] | vr[1] << 8) * FrequencyScale;
    v.pulse_compare = (uint32_t)((vr[2] | vr[3] << 8) & 0x0FFF) << 16;
    v.control = vr[4];
    v.attack_step = AttackSteps[vr[5] >> 4];
    v.decay_step = DecayReleaseSteps[vr[5] & 0x0F];
    v.release_step = DecayReleaseSteps[vr[6] & 0x0F];
    v.sustain_level = vr[6] & 0xF0;
    v.filtered = (uint8_t)((r[23] >> i) & 1);
  }
  // FC HI is shifted by 4, not 3, and only cutoff >> 8 reaches the filter:
  // the coefficient is 2 x FC HI, capped at 128, and FC LO never counts.
  uint32_t cutoff = ((uint32_t)r[22] << 4 | (r[21] & 7)) * CutoffScale;
  s.cutoff = cutoff > 32768 ? 32768 : cutoff;
  s.lowpass_on = (r[24] >> 4) & 1;
  s.bandpass_on = (r[24] >> 5) & 1;
  s.highpass_on = (r[24] >> 6) & 1;
  s.voice3_on = (r[24] & 0x80) ? 0 : 1;
  s.volume = r[24] & 0x0F;
  // Damping 1.2 at RES 0 down to 0.6 at RES 15, in 1/256.
  s.resonance = (78643u - 2621u * (r[23] >> 4)) >> 8;
}

// One voice's sample: oscillator, waveform, envelope, then its amplitude
// into the direct or the filtered sum. A muted voice still runs, since it
// still modulates its neighbour.
__attribute__((always_inline)) inline void VoiceSample(SidVoice &v, const SidVoice &modulator, int32_t sums[2], uint8_t heard = 1) {
  SidOscillatorStep(v, modulator);
  const uint8_t wave = SidWaveformOutput(v, modulator);
  SidEnvelopeStep(v);
  if (!heard) return;
  // ((wave - 128) / 128) x (envelope / 2^24) x 512: -512 to 507.
  sums[v.filtered] += ((int32_t)wave - 128) * v.envelope >> 22;
}

}  // namespace

extern "C" void SidRender(int16_t *buffer, uint32_t count) {
  SidState &s = sid_state;
  Latch(s);
  const int32_t f = (int32_t)(s.cutoff >> 8);

  // Voice 1 is modulated by voice 3, voice 2 by voice 1, voice 3 by voice 2.
  SidVoice &v1 = s.voices[0], &v2 = s.voices[1], &v3 = s.voices[2];
  for (uint32_t j = 0; j < count; j++) {
    int32_t sums[2] = {0, 0};  // [0] direct, [1] into the filter
    VoiceSample(v1, v3, sums);
    VoiceSample(v2, v1, sums);
    VoiceSample(v3, v2, sums, s.voice3_on);
    const int32_t mixed = (sums[0] + SidFilterStep(s, sums[1], f)) * (int32_t)s.volume;
    // Saturate: a wrapped peak would click at full scale with the wrong sign.
    buffer[j] = (int16_t)(mixed > 32767 ? 32767 : mixed < -32768 ? -32768 : mixed);
  }
}
