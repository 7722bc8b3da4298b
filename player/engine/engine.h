/*
 * The engine's record and the steps between a PSID image and samples:
 * shared by the engine's files, the device player and the tests, never
 * by programs (they see quavette.h alone).
 *
 * One QuavetteEngine holds everything a tune plays on: the 6502 and its
 * memory, the sound chip, the kept tune data, the song's timeline and the
 * snapshot of the song's start. Nothing here is process-wide; the default
 * engine that the Player calls drive is one such record (default_engine.cpp).
 */
#ifndef QUAVETTE_ENGINE_H
#define QUAVETTE_ENGINE_H

#include <stdint.h>

#include "cpu/cpu.h"
#include "quavette.h"
#include "sid/model.h"
#include "sid/sid.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  SampleRate = QuavetteSampleRate,
  PalClock = 985248,                       /* processor cycles per second, PAL */
  NtscClock = 1022727,
  PalFrameCycles = 19656,                  /* 312 lines of 63 cycles */
  NtscFrameCycles = 17095,                 /* 263 lines of 65 cycles */
  FrameSamples = QuavetteFrameSamples,     /* one 1/50 s frame at 44100 Hz */
  PsidHeaderSize = 0x76,                   /* every field the loader reads lies below */
  PsidHeaderKept = 0x7C,                   /* the version 2-4 fields end here */
  /* The loader reads only the low byte of the data offset and places at
     most 64 KiB: bytes past this many never change what an image plays. */
  PsidLongestImage = 0xFF + 2 + 0x10000
};

typedef struct KeptImage {
  uint8_t data[65536];      /* the tune data after the load address */
  uint32_t size;            /* 0 until the first load */
  uint32_t load_address;
  uint32_t speed;           /* the header's speed bits: the compatible machine's rate, the timing warning */
  uint8_t header[PsidHeaderKept];  /* the image's first bytes, for QuavetteEngineHeader */
  uint32_t header_size;     /* of them, the image's own: at most PsidHeaderKept, 0 before a load */
} KeptImage;

/* 1 when the header's speed bits ask for the CIA timer for song (0-based):
   bit n is song n + 1, and songs above 32 share bit 31. */
static inline uint8_t SongUsesCiaTimer(uint32_t speed, uint8_t song) {
  return (uint8_t)((speed >> (song < 31 ? song : 31)) & 1);
}

/* A machine other than the simple one (the compatible machine's file
   defines the one there is); QuavetteEngineSetMachine installs it. */
typedef struct EngineMachine {
  CpuStepFunction step;                                   /* the processor's instruction, for every routine */
  uint8_t (*start)(QuavetteEngine *engine, uint8_t song); /* after the reset, before init: the song init is given */
  uint32_t (*play)(QuavetteEngine *engine);               /* one play call; returns the samples until the next, at least 1 */
} EngineMachine;

/* A chip other than the plain one (chip_accurate.cpp defines the one
   there is); QuavetteEngineSetChip installs it. */
typedef struct EngineChip {
  void (*start)(QuavetteEngine *engine);  /* after the reset, before init: the chips the header asks for */
  void (*write)(QuavetteEngine *engine, uint16_t address, uint8_t value);
  void (*before_call)(QuavetteEngine *engine);  /* OSC3 and ENV3 into the chips' pages */
  void (*render)(QuavetteEngine *engine, int16_t *samples, uint32_t count);
} EngineChip;

enum {
  EngineMaxChips = 3,
  EngineMixSamples = 512   /* the accurate chips' mix buffer, samples */
};

/* The accurate chips of a song and their shared output stage. */
typedef struct AccurateSound {
  SidModel chips[EngineMaxChips];
  SidModelOutput output;
  uint16_t address[EngineMaxChips];  /* each chip's page: $D400 for the first */
  uint8_t count;
  uint8_t refused;                   /* the header's chips at addresses outside $D420-$DFE0 */
} AccurateSound;

/* samples = cycles x 44100 / clock with the remainder carried, so the n-th
   call comes at floor(cycles so far x 44100 / clock); cycles at most
   65,537: 65537 x 44100 + clock < 2^32. */
static inline uint32_t EngineCallSamples(QuavetteEngine *engine, uint32_t cycles);

struct QuavetteEngine {
  MachineState machine;     /* first: the instruction loop's record */
  SidState sid;
  /* The song in play and where it stands. */
  uint32_t position;        /* samples rendered since the song started */
  uint32_t samples_to_call; /* samples before the next play call; 0: it comes first */
  uint32_t cycle_remainder; /* compatible rate: call cycles x SampleRate not yet made samples, below the PAL clock */
  int32_t call;             /* the routine running or run last: -1 init, n the play call n of the song */
  uint8_t song;             /* 0-based, the init routine's A */
  const EngineMachine *kind;       /* the song's machine; null: the simple machine */
  const EngineMachine *next_kind;  /* QuavetteEngineSetMachine's choice, from the next load or song start */
  const EngineChip *chip_kind;     /* the song's chip; null: the plain chip */
  const EngineChip *next_chip_kind;
  uint8_t next_chip;               /* QuavetteEngineSetChip's choice: PlayerChip6581, ... */
  uint32_t clock_hz;               /* the song's clock: PAL, or the header's with an accurate chip */
  uint32_t frame_cycles;           /* cycles between VBI calls with an accurate chip; 0: FrameSamples */
  QuavetteWriteHook write_hook;    /* sees every store to the chip's page; null: none */
  void *write_user;
  TuneInfo info;
  KeptImage image;
  int16_t scratch[FrameSamples];  /* where a seek drops what it skips */
  MachineState start_machine;     /* the machine as the song's start left it */
  SidState start_sid;
  /* The accurate chips, used only when chip_kind is set. */
  AccurateSound sound;
  AccurateSound start_sound;
  int32_t mix[EngineMixSamples];
};

static inline uint32_t EngineCallSamples(QuavetteEngine *engine, uint32_t cycles) {
  const uint32_t scaled = cycles * SampleRate + engine->cycle_remainder;
  engine->cycle_remainder = scaled % engine->clock_hz;
  return scaled / engine->clock_hz;
}

/* The open sequence, once: check, reset, load, then init with the default
   song when bit 0 of use_default_song is set, else with song. 0 when the
   image is refused, and then nothing has changed. */
uint8_t EngineOpen(QuavetteEngine *engine, const void *image, uint32_t size, uint8_t use_default_song,
                   uint8_t song);
/* Reset and init: the song from its beginning, as a stop does. */
void EngineStartSong(QuavetteEngine *engine, uint8_t song);

/* The engine that the Player calls and the device player drive, made at
   its first use. */
QuavetteEngine *DefaultEngine(void);
/* EngineOpen on the default engine, with tune_info following its tune. */
uint8_t DefaultEngineOpen(const void *image, uint32_t size, uint8_t use_default_song, uint8_t song);

void CopyBytes(const void *source, void *destination, uint32_t count);
void ClearBytes(void *destination, uint32_t count);

void ResetMachine(QuavetteEngine *engine);
void LoadPsidImage(QuavetteEngine *engine, const uint8_t *image, uint32_t image_size);
void FindPlayAddress(QuavetteEngine *engine);

#ifdef __cplusplus
}
#endif

#endif
