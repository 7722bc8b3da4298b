/*
 * The sound chip: an emulated MOS 6581 SID.
 *
 * Stores into the chip's page land in a 25-byte register file; only the
 * gate acts at write time. SidRender latches every register once at its
 * start, then makes mono samples at 44100 Hz from three voices (28-bit
 * phase accumulators, four waveforms, ring modulation and hard sync),
 * linear envelopes, a state-variable filter and the master volume, all in
 * integer arithmetic. Not modelled: combined-waveform analogue effects,
 * the DAC's non-linearity, the filter's analogue curve, and the read-back
 * registers (the chip cannot be read).
 */
#ifndef QUAVETTE_SID_H
#define QUAVETTE_SID_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t EnvelopeState;
enum { EnvelopeAttack = 0, EnvelopeDecay = 1, EnvelopeSustain = 2, EnvelopeRelease = 3 };

typedef struct SidVoice {
  uint32_t increment;       /* latched: FREQ x FrequencyScale, phase step per sample */
  uint32_t pulse_compare;   /* latched: (PW & 0xFFF) << 16, on the 28-bit phase */
  uint8_t control;          /* latched: CONTROL register */
  uint8_t filtered;         /* latched: 1 when routed through the filter */
  uint32_t attack_step;     /* latched: level rise per sample */
  uint32_t decay_step;      /* latched: level fall per sample */
  uint32_t sustain_level;   /* latched: SUSTAIN/RELEASE & 0xF0; level is this << 16 */
  uint32_t release_step;    /* latched: level fall per sample */
  uint32_t phase;           /* 28 bits, one cycle is 2^28 */
  int32_t envelope;         /* 0 to 0xFFFFFF */
  EnvelopeState envelope_state;
  uint32_t noise_clock;     /* phase >> 23 at the last noise clock */
  uint32_t noise_shift;     /* noise LFSR, bits 0-22 reach the output */
  uint8_t noise_output;
} SidVoice;

typedef struct SidState {
  SidVoice voices[3];
  uint8_t registers[25];
  uint32_t cutoff;          /* latched: 0 to 32768 */
  uint8_t lowpass_on;
  uint8_t bandpass_on;
  uint8_t highpass_on;
  uint8_t voice3_on;
  uint32_t volume;          /* latched: 0 to 15 */
  uint32_t resonance;       /* latched: damping in 1/256, 153 to 307 */
  int32_t highpass;         /* filter state, voice amplitude x 65536 */
  int32_t bandpass;
  int32_t lowpass;
  uint32_t muted;           /* bit v: voice v is left out of the mix (it still runs and modulates) */
} SidState;

enum {
  FrequencyScale = 359,     /* phase step per sample for FREQ 1 */
  CutoffScale = 32
};

extern const uint32_t AttackSteps[16];
extern const uint16_t DecayReleaseSteps[16];

/* A chip at power-on: every register 0, the noise registers seeded. */
void SidReset(SidState *sid);
void SidWriteRegister(SidState *sid, uint8_t register_number, uint8_t value);
/* The same for a processor's chip_write, with the chip as its context. */
void SidWriteChip(void *sid, uint8_t register_number, uint8_t value);
void SidRender(SidState *sid, int16_t *buffer, uint32_t count);
/* SidRender, and into voices[v] (where given; voices may be null) voice
   v's own output before the mixer: its amplitude x 64, so that a voice at
   full level spans the 16-bit range whatever the volume and the filter. */
void SidRenderVoices(SidState *sid, int16_t *buffer, int16_t *const *voices, uint32_t count);

enum { SidVoiceOutputScale = 64 };

#ifdef __cplusplus
}
#endif

#endif
