/*
 * The accurate sound chip: a MOS 6581 or 8580 SID clocked at the
 * machine's own rate (PAL 985,248 Hz, NTSC 1,022,727 Hz).
 *
 * The chip advances in steps of SidModelStepCycles cycles: oscillators,
 * noise and hard sync exact to the cycle within a step, the envelope's
 * rate counter with the chip's periods and its exponential counter for
 * decay and release, combined waveforms from per-model tables, per-model
 * filters and the mixer's DC offset that makes volume-register samples
 * audible. Each step's output goes through the board's low-pass (the
 * C64's output RC, about 16 kHz); a windowed-sinc FIR then makes samples
 * at 44100 Hz at instants exact in integers (sample n at cycle n x clock /
 * 44100). SidModelRender adds those samples into an int32 buffer, so that
 * two or three chips mix before one output stage (SidModelOutput: the
 * board's AC coupling, then saturation to int16).
 *
 * Everything is integer arithmetic on the caller's records; no heap, no
 * process-wide state. The tables (combined waveforms, FIR phases) are made
 * by SidModelReset in the record itself.
 *
 * Scales: a waveform is 12 bits (0-4095); a voice's output is (waveform -
 * the model's DAC zero) x envelope level (0-255), about +-2^20; the filter
 * works in that scale; the mixer's sum times the volume (0-15) times the
 * model's gain (SidModelGain, Q24) is in 16-bit sample units.
 */
#ifndef QUAVETTE_SID_MODEL_H
#define QUAVETTE_SID_MODEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QUAVETTE_SID_MODEL_STEP_CYCLES
#define QUAVETTE_SID_MODEL_STEP_CYCLES 4
#endif

enum {
  SidModel6581 = 0,
  SidModel8580 = 1
};

enum {
  SidModelPalClock = 985248,
  SidModelNtscClock = 1022727,
  SidModelSampleRate = 44100,
  /* Cycles per step; chosen by measuring aliasing and time against
     stepping every cycle (bench/sid_model_steps.py builds the others). */
  SidModelStepCycles = QUAVETTE_SID_MODEL_STEP_CYCLES,
  /* FIR: phases per step and taps per phase (a power of two, for the
     ring), 1024 cycles long whatever the step. */
  SidModelFirPhases = 32,
  SidModelFirTaps = 1024 / QUAVETTE_SID_MODEL_STEP_CYCLES,
  SidModelCombinedWaves = 4,  /* tri+saw, tri+pulse, saw+pulse, all three */
  SidModelWaveEntries = 4096
};

typedef struct SidModelVoice {
  uint32_t accumulator;      /* 24 bits */
  uint32_t noise;            /* 23-bit shift register */
  uint32_t frequency;        /* FREQ, 16 bits */
  uint32_t pulse_width;      /* PW, 12 bits */
  uint32_t rise_cycles;      /* cycles since bit 23 rose, when it rose in the last step */
  uint16_t rate_counter;     /* 15 bits */
  uint16_t rate_period;      /* cycles per envelope clock in the current state */
  uint16_t wave;             /* the last waveform output, 12 bits (held with no waveform) */
  uint8_t control;
  uint8_t attack_decay;
  uint8_t sustain_release;
  uint8_t msb_rose;          /* bit 23 went from 0 to 1 in the last step */
  uint8_t level;             /* the envelope, 0-255 */
  uint8_t envelope_state;    /* SidModelAttack, ... */
  uint8_t exponential_counter;
  uint8_t frozen;            /* the level reached 0 in decay or release: held until attack */
} SidModelVoice;

enum { SidModelAttack = 0, SidModelDecaySustain = 1, SidModelRelease = 2 };

typedef struct SidModel {
  SidModelVoice voices[3];
  uint8_t model;
  uint8_t muted;             /* bit i: voice i left out of the mix (its waveform and envelope run on) */
  uint8_t registers[32];     /* the last byte written to each register */
  uint32_t clock_hz;
  /* Output instants: the cycle of the next sample is step_position steps
     plus phase_numerator / (44100 x SidModelStepCycles) of a step away. */
  uint32_t phase_numerator;
  /* Filter: coefficients in Q16, state in the voices' scale. */
  int32_t cutoff_coefficient;   /* 2 sin(pi fc / step rate) */
  int32_t damping;              /* 1 / Q */
  int32_t lowpass, bandpass;
  /* Mixer and board low-pass, in sample units x 256. */
  int32_t board_lowpass;
  int32_t board_coefficient;    /* Q16 */
  /* The FIR's input: the last SidModelFirTaps steps' outputs, twice, so
     that any window of them is contiguous. */
  uint32_t ring_position;
  int16_t ring[2 * SidModelFirTaps];
  int16_t fir[SidModelFirPhases][SidModelFirTaps];
  uint16_t combined[SidModelCombinedWaves][SidModelWaveEntries];
} SidModel;

/* The model's mixer gain to sample units at volume 1, Q24. */
int32_t SidModelGain(uint8_t model);

/* A chip as after power-on; model is SidModel6581 or SidModel8580, clock
   the machine's cycles per second (SidModelPalClock or SidModelNtscClock;
   others are accepted from 900,000 to 1,100,000 Hz). */
void SidModelReset(SidModel *chip, uint8_t model, uint32_t clock_hz);
void SidModelWrite(SidModel *chip, uint8_t reg, uint8_t value);
/* $19/$1A (paddles) read 0xFF, $1B the third voice's waveform (its top 8
   bits), $1C its envelope; every other register reads 0. */
uint8_t SidModelRead(const SidModel *chip, uint8_t reg);
/* Advances the chip by the cycles of `count` samples at 44100 Hz and adds
   its output, in sample units, to buffer[0..count). */
void SidModelRender(SidModel *chip, int32_t *buffer, uint32_t count);
/* Advances the chip by `cycles` cycles without output (rounded to whole
   steps); for reads between renders and for tests. */
void SidModelClock(SidModel *chip, uint32_t cycles);

/* The output stage after the chips' sum: the board's AC coupling (a
   first-order high-pass at about 1.6 Hz), then saturation to int16. */
typedef struct SidModelOutput {
  int64_t highpass_state;       /* the input's slow average, sample units x 2^16 */
} SidModelOutput;

void SidModelOutputReset(SidModelOutput *stage);
void SidModelOutputRun(SidModelOutput *stage, const int32_t *mixed, int16_t *out, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
