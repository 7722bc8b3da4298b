// The accurate chip's registers, reset and render loop.
//
// The mixer: each voice's output is (waveform - the model's DAC zero) x
// level; the voices routed to the filter go through it (times the model's
// filter gain), the others straight on (voice 3 not when 3OFF is set),
// and the mixer's own DC offset joins them before the volume multiplies
// the sum. That DC times the volume is what makes volume-register samples
// audible: large on the 6581, small on the 8580.
#include "model.h"
#include "model_envelope.h"
#include "model_filter.h"
#include "model_output.h"
#include "model_waveform.h"

extern "C" const uint16_t SidModelRatePeriods[16] = {9,   32,  63,   95,   149,  220,   267,   313,
                                                     392, 977, 1954, 3126, 3907, 11720, 19532, 31251};

namespace {

struct ModelConstants {
  int32_t gain;         // Q24: sample units per mixer unit at volume 1
  int32_t dac_zero;     // the waveform value a voice's DAC outputs as 0
  int32_t mixer_dc;     // mixer units
  int32_t filter_gain;  // Q16
};

// Levels of the measured chips: a full-scale voice at volume 15 swings
// 5,800 sample units on the 6581 and 3,070 on the 8580; a volume step of
// 15 with silent voices moves the output by 6,650 and 600; the filtered
// path passes 2.7 dB below the direct one on the 6581, 0.2 dB above on the
// 8580.
const ModelConstants kModels[2] = {
    {6219, 0x380, 1065300, 48038},
    {3283, 0x800, 181150, 66847},
};

inline const ModelConstants &Constants(const SidModel &chip) {
  return kModels[chip.model == SidModel8580 ? 1 : 0];
}

void Fill(void *p, uint32_t n) {
  uint8_t *b = (uint8_t *)p;
  for (uint32_t i = 0; i < n; i++) b[i] = 0;
}

// One step of the whole chip; returns the step's output in sample units x 256.
inline int32_t Step(SidModel &chip) {
  SidModelVoice *v = chip.voices;
  for (int i = 0; i < 3; i++) SidModelOscillatorStep(v[i], SidModelStepCycles);
  SidModelSyncVoices(v);
  const ModelConstants &k = Constants(chip);
  const uint8_t routing = chip.registers[0x17];
  const uint8_t mode_volume = chip.registers[0x18];
  int32_t filtered = 0, direct = 0;
  for (int i = 0; i < 3; i++) {
    SidModelEnvelopeStep(v[i], SidModelStepCycles);
    const int32_t wave = (int32_t)SidModelWaveOutput(chip, v[i], v[i == 0 ? 2 : i - 1]);
    const int32_t out = (chip.muted >> i & 1) ? 0 : (wave - k.dac_zero) * v[i].level;
    if (routing & (1 << i)) filtered += out;
    else if (i != 2 || !(mode_volume & 0x80)) direct += out;
  }
  const int32_t f = SidModelFilterStep(chip, filtered, mode_volume);
  const int64_t mix = direct + (((int64_t)f * k.filter_gain) >> 16) + k.mixer_dc;
  return (int32_t)((mix * (mode_volume & 15) * k.gain) >> 16);
}

}  // namespace

extern "C" int32_t SidModelGain(uint8_t model) { return kModels[model == SidModel8580 ? 1 : 0].gain; }

extern "C" void SidModelReset(SidModel *chip, uint8_t model, uint32_t clock_hz) {
  Fill(chip, sizeof *chip);
  if (clock_hz < 900000 || clock_hz > 1100000) clock_hz = SidModelPalClock;
  chip->model = model == SidModel8580 ? SidModel8580 : SidModel6581;
  chip->clock_hz = clock_hz;
  for (SidModelVoice &v : chip->voices) {
    v.noise = SidModelNoiseSeed;
    v.envelope_state = SidModelRelease;
    v.rate_period = SidModelRatePeriods[0];
    v.frozen = 1;
  }
  chip->board_coefficient = SidModelBoardCoefficient(clock_hz);
  SidModelFilterSetup(chip);
  SidModelMakeFir(chip);
  SidModelMakeCombinedWaves(chip);
}

extern "C" void SidModelWrite(SidModel *chip, uint8_t reg, uint8_t value) {
  reg &= 0x1F;
  if (reg > 0x18) return;
  chip->registers[reg] = value;
  if (reg >= 0x15) {
    if (reg < 0x18) SidModelFilterSetup(chip);
    return;
  }
  SidModelVoice &v = chip->voices[reg / 7];
  switch (reg % 7) {
    case 0: v.frequency = (v.frequency & 0xFF00) | value; break;
    case 1: v.frequency = (v.frequency & 0x00FF) | (uint32_t)value << 8; break;
    case 2: v.pulse_width = (v.pulse_width & 0xF00) | value; break;
    case 3: v.pulse_width = (v.pulse_width & 0x0FF) | (uint32_t)(value & 0x0F) << 8; break;
    case 4: {
      const uint8_t old = v.control;
      v.control = value;
      if ((value & SidModelTest) && !(old & SidModelTest)) {
        v.accumulator = 0;
        v.noise = SidModelNoiseSeed;
      }
      SidModelEnvelopeWrite(v, old);
      break;
    }
    case 5: v.attack_decay = value; SidModelEnvelopeWrite(v, v.control); break;
    default: v.sustain_release = value; SidModelEnvelopeWrite(v, v.control); break;
  }
}

extern "C" uint8_t SidModelRead(const SidModel *chip, uint8_t reg) {
  switch (reg & 0x1F) {
    case 0x19: case 0x1A: return 0xFF;
    case 0x1B: return (uint8_t)(chip->voices[2].wave >> 4);
    case 0x1C: return chip->voices[2].level;
    default: return 0;
  }
}

extern "C" void SidModelClock(SidModel *chip, uint32_t cycles) {
  for (uint32_t s = 0; s < cycles / SidModelStepCycles; s++) SidModelPushStep(*chip, Step(*chip));
}

extern "C" void SidModelRender(SidModel *chip, int32_t *buffer, uint32_t count) {
  const uint32_t per_step = (uint32_t)SidModelSampleRate * SidModelStepCycles;
  SidModel &c = *chip;
  uint32_t numerator = c.phase_numerator;
  for (uint32_t n = 0; n < count; n++) {
    numerator += c.clock_hz;
    while (numerator >= per_step) {
      numerator -= per_step;
      SidModelPushStep(c, Step(c));
    }
    const uint32_t phase = numerator * SidModelFirPhases / per_step;  // below 2^23: no 64-bit division
    buffer[n] += SidModelFirSample(c, phase);
  }
  c.phase_numerator = numerator;
}
