// SidRender: latch the register file once, then make `count` samples.
//
// Per sample the sound flows top to bottom: each voice's oscillator,
// waveform, envelope and amplitude (voice 1, 2, 3 in turn, so voice 1 sees
// voice 3 as the previous sample left it), then the filter, the volume and
// the store. Register writes between two calls all take effect at the
// first sample of the next call; only the gate acts earlier.
//
// Since everything latched is constant for the call, the samples are made
// a stage at a time over blocks of up to BlockSamples: the phases of all
// three voices, then per voice its noise, envelope and waveform into the
// direct or the filtered sum, then the filter and the mix. Every stage
// gives exactly what the per-sample order gives, so the samples do not
// depend on where a caller splits its calls.
#include "envelope.h"
#include "filter.h"
#include "oscillator.h"
#include "sid.h"

namespace {

// Where size counts more than speed (the Windows library, for the
// assembly demo's sake), the same per-sample steps run one sample at a
// time instead, in a quarter of the code: in a build for size, or where
// the build asks for it.
#if defined(__OPTIMIZE_SIZE__) || defined(QUAVETTE_SID_SAMPLE_BY_SAMPLE)
constexpr bool kCompact = true;
#else
constexpr bool kCompact = false;
#endif

// Long enough to spread each block's fixed work (run lengths, loop
// choices) thin, short enough for the scratch to stay in the first-level
// cache, and for the noise clock counts' unwrapped phases (below 2^28 plus
// a block of steps below 2^23) to fit 32 bits.
enum : uint32_t { BlockSamples = 256 };
static_assert((uint64_t)BlockSamples * (1u << NoiseClockShift) + PhaseMask < (1ull << 32),
              "a block's unwrapped phase must fit 32 bits");

struct Block {
  uint32_t phase[3][1 + BlockSamples + SidGroup];  // [0] before the block, [1 + i] sample i
  int32_t level[BlockSamples + SidGroup];
  uint32_t noise[BlockSamples];  // the noise register's taps after each sample
  int32_t sums[2][BlockSamples];  // [0] direct, [1] into the filter
  int32_t voice[BlockSamples + SidGroup];  // one voice alone, where its output is asked for
  uint32_t noise_states[BlockSamples + NoiseStepsAtOnce];
};

// Inline in each render, so that a program with one of them carries one copy.
__attribute__((always_inline)) inline void Latch(SidState &s) {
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

SidFilterSetup FilterSetup(const SidState &s) {
  return {s.cutoff >> 8, s.resonance, -(int32_t)s.lowpass_on, -(int32_t)s.bandpass_on,
          -(int32_t)s.highpass_on, (int32_t)s.volume};
}

// The whole chip one sample at a time, voice 1, 2, 3 in turn.
template <bool kVoices>
void RenderSampleBySample(SidState &s, int16_t *out, int16_t *const *voices, uint32_t count) {
  const SidFilterSetup c = FilterSetup(s);
  SidFilterState f = {s.highpass, s.bandpass, s.lowpass};
  const uint32_t heard = ~s.muted & (s.voice3_on ? 7u : 3u);  // bit v: voice v reaches the mix
  for (uint32_t j = 0; j < count; j++) {
    int32_t sums[2] = {0, 0};
    for (int i = 0; i < 3; i++) {
      SidVoice &v = s.voices[i];
      const SidVoice &m = s.voices[(i + 2) % 3];
      v.phase = SidPhaseStep(v.phase, v, m.phase, m.increment);
      SidNoiseStep(v, v.phase, v.noise_clock, v.noise_shift, v.noise_output);
      const uint32_t wave = SidWaveByte<16>(v.phase, m.phase, v.noise_output, v.pulse_compare,
                                            (v.control & ControlRing) ? 0xFF : 0, v.control >> 4);
      SidEnvelopeStep(v);
      const int32_t amplitude = SidAmplitude(wave, v.envelope);
      if (kVoices && voices && voices[i]) voices[i][j] = (int16_t)(amplitude * SidVoiceOutputScale);
      if (heard >> i & 1) sums[v.filtered] += amplitude;
    }
    out[j] = SidSaturate((sums[0] + SidFilterStep(f, c, sums[1])) * c.volume);
  }
  s.highpass = f.highpass;
  s.bandpass = f.bandpass;
  s.lowpass = f.lowpass;
}

// Voice 1 is modulated by voice 3 as its previous sample left it, voice 2
// by voice 1 and voice 3 by voice 2 as this sample leaves them.
const uint32_t *ModulatorPhases(const Block &b, int v) {
  return v == 0 ? &b.phase[2][0] : &b.phase[v - 1][1];
}

void Phases(const SidState &s, Block &b, uint32_t groups_end) {
  const SidVoice *v = s.voices;
  for (int i = 0; i < 3; i++) b.phase[i][0] = v[i].phase;
  const bool sync[3] = {(v[0].control & ControlSync) != 0, (v[1].control & ControlSync) != 0,
                        (v[2].control & ControlSync) != 0};
  if (sync[0] && sync[1] && sync[2]) {
    // A ring of syncs: each voice waits for the one before it, sample by sample.
    uint32_t p0 = b.phase[0][0], p1 = b.phase[1][0], p2 = b.phase[2][0];
    for (uint32_t i = 0; i < groups_end; i++) {
      p0 = SidPhaseStep(p0, v[0], p2, v[2].increment);
      p1 = SidPhaseStep(p1, v[1], p0, v[0].increment);
      p2 = SidPhaseStep(p2, v[2], p1, v[1].increment);
      b.phase[0][1 + i] = p0;
      b.phase[1][1 + i] = p1;
      b.phase[2][1 + i] = p2;
    }
    return;
  }
  // Start at a voice that syncs to nothing; each next one's modulator is then done.
  const int first = !sync[0] ? 0 : !sync[1] ? 1 : 2;
  for (int k = 0; k < 3; k++) {
    const int i = (first + k) % 3;
    if (sync[i]) {
      SidSyncedPhases(b.phase[i], v[i], ModulatorPhases(b, i), v[(i + 2) % 3].increment, groups_end);
    } else {
      SidFreePhases(b.phase[i], v[i], groups_end);
    }
  }
}

void AddVoice(const SidVoice &v, Block &b, int i, uint32_t groups_end, int32_t *sum) {
  const uint32_t ring = (v.control & ControlRing) ? 0xFF : 0;
  const uint32_t *phase = &b.phase[i][1], *modulator = ModulatorPhases(b, i);
  const uint32_t wave = v.control >> 4;
#define QUAVETTE_ADD_VOICE(w) \
  SidAddVoice<w>(sum, phase, modulator, b.noise, b.level, v.pulse_compare, ring, groups_end, wave)
  // A loop of its own for each waveform selection.
  switch (wave) {
    case 0: QUAVETTE_ADD_VOICE(0); break;
    case 1: QUAVETTE_ADD_VOICE(1); break;
    case 2: QUAVETTE_ADD_VOICE(2); break;
    case 3: QUAVETTE_ADD_VOICE(3); break;
    case 4: QUAVETTE_ADD_VOICE(4); break;
    case 5: QUAVETTE_ADD_VOICE(5); break;
    case 6: QUAVETTE_ADD_VOICE(6); break;
    case 7: QUAVETTE_ADD_VOICE(7); break;
    case 8: QUAVETTE_ADD_VOICE(8); break;
    case 9: QUAVETTE_ADD_VOICE(9); break;
    case 10: QUAVETTE_ADD_VOICE(10); break;
    case 11: QUAVETTE_ADD_VOICE(11); break;
    case 12: QUAVETTE_ADD_VOICE(12); break;
    case 13: QUAVETTE_ADD_VOICE(13); break;
    case 14: QUAVETTE_ADD_VOICE(14); break;
    default: QUAVETTE_ADD_VOICE(15); break;
  }
#undef QUAVETTE_ADD_VOICE
}

// One voice's noise, envelope and amplitude, and its own output where
// asked for; returns whether it added anything to the filter's input.
bool RenderVoice(SidState &s, Block &b, int i, uint32_t count, uint32_t groups_end, int16_t *output) {
  SidVoice &v = s.voices[i];
  const bool heard = (i < 2 || s.voice3_on) && !(s.muted >> i & 1);
  const bool computed = heard || output;
  const bool sounds_noise = computed && (v.control & ControlNoise);
  uint32_t *taps = sounds_noise ? b.noise : nullptr;
  const bool test = (v.control & ControlTest) != 0, sync = (v.control & ControlSync) != 0;
  if (test && !sync) {
    SidNoiseHeld(v, taps, count);
  } else if (sounds_noise && !test && v.noise_output == SidNoiseByte(v.noise_shift)) {
    SidNoiseRegisters(v, b.phase[i], taps, count, b.noise_states);
  } else if (sounds_noise || test) {
    SidNoiseSamples(v, b.phase[i], taps, count);
  } else {
    SidNoiseSkip(v, b.phase[i], count);
  }
  if (taps) {
    for (uint32_t j = count; j < groups_end; j++) taps[j] = 0;
  }
  v.phase = b.phase[i][count];

  // At sustain level 0 and resting there the voice adds 0 to every sample.
  const bool silent = v.envelope_state == EnvelopeSustain && v.envelope == 0 && v.sustain_level == 0;
  if (!computed || silent) {
    SidEnvelopeLevels(v, nullptr, count);
    for (uint32_t j = 0; output && j < count; j++) output[j] = 0;
    return false;
  }
  SidEnvelopeLevels(v, b.level, count);
  for (uint32_t j = count; j < groups_end; j++) b.level[j] = 0;
  if (!output) {
    AddVoice(v, b, i, groups_end, b.sums[v.filtered]);
    return v.filtered != 0;
  }
  for (uint32_t j = 0; j < groups_end; j += SidGroup) SidClearGroup(b.voice + j);
  AddVoice(v, b, i, groups_end, b.voice);
  for (uint32_t j = 0; j < count; j++) output[j] = (int16_t)(b.voice[j] * SidVoiceOutputScale);
  if (!heard) return false;
  int32_t *sum = b.sums[v.filtered];
  for (uint32_t j = 0; j < groups_end; j++) sum[j] += b.voice[j];
  return v.filtered != 0;
}

void RenderBlock(SidState &s, Block &b, int16_t *out, int16_t *const *voices, uint32_t count) {
  const uint32_t groups_end = SidGroupsOf(count);
  Phases(s, b, groups_end);
  for (uint32_t i = 0; i < groups_end; i += SidGroup) {
    SidClearGroup(b.sums[0] + i);
    SidClearGroup(b.sums[1] + i);
  }
  bool filter_input = false;
  for (int i = 0; i < 3; i++) {
    filter_input |= RenderVoice(s, b, i, count, groups_end, voices ? voices[i] : nullptr);
  }

  const SidFilterSetup c = FilterSetup(s);
  SidFilterState f = {s.highpass, s.bandpass, s.lowpass};
  int32_t *filtered = b.sums[1];
  if (!filter_input) {
    SidFilterIdle(f, c, filtered, count);
    SidMix(b.sums[0], filtered, c.volume, out, count);
  } else {
    const uint32_t mode = (uint32_t)(s.lowpass_on | s.bandpass_on << 1 | s.highpass_on << 2);
    SidFilterBlockFor(f, c, filtered, b.sums[0], out, count, mode);
  }
  s.highpass = f.highpass;
  s.bandpass = f.bandpass;
  s.lowpass = f.lowpass;
}

}  // namespace

extern "C" void SidRenderVoices(SidState *sid, int16_t *buffer, int16_t *const *voices, uint32_t count) {
  SidState &s = *sid;
  Latch(s);
  if (kCompact) {
    RenderSampleBySample<true>(s, buffer, voices, count);
    return;
  }
  Block b;
  int16_t *parts[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; voices && i < 3; i++) parts[i] = voices[i];
  while (count) {
    const uint32_t n = count < BlockSamples ? count : BlockSamples;
    RenderBlock(s, b, buffer, voices ? parts : nullptr, n);
    buffer += n;
    count -= n;
    for (int16_t *&part : parts) {
      if (part) part += n;
    }
  }
}

extern "C" void SidRender(SidState *sid, int16_t *buffer, uint32_t count) {
  if (!kCompact) {
    SidRenderVoices(sid, buffer, nullptr, count);
    return;
  }
  Latch(*sid);
  RenderSampleBySample<false>(*sid, buffer, nullptr, count);
}
