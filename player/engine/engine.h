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
#include "sid/sid.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  SampleRate = QuavetteSampleRate,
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

/*
 * Keyframes: the song's state about every interval of song time (at the
 * first play call from each multiple of it on), so that a seek restores
 * the nearest one and renders at most about one interval. Memory is
 * stored as the pages that differ from the song's start. When the store
 * is full, every second keyframe goes and the interval doubles, so a song
 * of any length stays within the bound.
 */
enum {
  KeyframeStoreBytes = 4 << 20,            /* QuavetteEngineSetKeyframes's largest bound */
  KeyframeDefaultInterval = SampleRate,    /* a second: a seek renders at most that */
  KeyframeMaxCount = 4096
};
#define NoKeyframeDue 0xFFFFFFFFu

typedef struct KeyframeHead {
  uint32_t position;
  uint32_t samples_to_call;
  uint32_t cycle_remainder;
  int32_t call;
  uint8_t registers[__builtin_offsetof(MachineState, memory)];  /* the machine up to its memory */
  SidState sid;
  uint8_t page_map[32];     /* bit p: page p of memory follows, in order */
  uint32_t bytes;           /* this keyframe's size in the store, the head included */
} KeyframeHead;

typedef struct KeyframeStore {
  void (*keep)(QuavetteEngine *engine);     /* null: keyframes off (the default engine until a seek) */
  void (*restart)(QuavetteEngine *engine);  /* KeyframesClear once they are on */
  uint32_t chosen;          /* the interval asked for; 0: none are kept */
  uint32_t interval;        /* samples between two keyframes now: chosen, doubled at each thinning */
  uint8_t stopped;          /* one keyframe alone would pass the bound: none more this song */
  uint32_t due;             /* the next keyframe is taken at the first play call from this song sample on; NoKeyframeDue: none */
  uint32_t limit;           /* bytes the store may use */
  uint32_t count;           /* keyframes at interval, 2 x interval, ... */
  uint32_t used;            /* bytes of the arena in use */
  uint32_t offsets[KeyframeMaxCount];
} KeyframeStore;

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
  QuavetteWriteHook write_hook;    /* sees every store to the chip's page; null: none */
  void *write_user;
  TuneInfo *info;                  /* own_info, or tune_info for the default engine */
  TuneInfo own_info;
  KeptImage image;
  int16_t scratch[FrameSamples];  /* where a seek drops what it skips */
  MachineState start_machine;     /* the machine as the song's start left it */
  SidState start_sid;
  uint32_t muted;                 /* QuavetteEngineMuteVoices's mask */
  KeyframeStore keyframes;
  alignas(16) uint8_t keyframe_arena[KeyframeStoreBytes];  /* last: QuavetteEngineInit leaves it as it is */
};

/* The open sequence, once: check, reset, load, then init with the default
   song when bit 0 of use_default_song is set, else with song. 0 when the
   image is refused, and then nothing has changed. */
uint8_t EngineOpen(QuavetteEngine *engine, const void *image, uint32_t size, uint8_t use_default_song,
                   uint8_t song);
/* Reset and init: the song from its beginning, as a stop does. */
void EngineStartSong(QuavetteEngine *engine, uint8_t song);

/* A fresh engine in memory as QuavetteEngineInit asks, with keyframes off. */
QuavetteEngine *EngineInit(void *memory);
/* The engine that the Player calls and the device player drive, made at
   its first use. */
QuavetteEngine *DefaultEngine(void);
/* EngineOpen on the default engine, with tune_info following its tune. */
uint8_t DefaultEngineOpen(const void *image, uint32_t size, uint8_t use_default_song, uint8_t song);

void CopyBytes(const void *source, void *destination, uint32_t count);
void ClearBytes(void *destination, uint32_t count);

/* Keyframes kept from the song's start on (the start itself is the first):
   on with the default interval and bound. */
void KeyframesOn(QuavetteEngine *engine);
/* The song's keyframes gone: a new song start. */
void KeyframesClear(QuavetteEngine *engine);
/* Restores the last keyframe at or before sample when it lies ahead of
   where the engine stands or the engine stands past sample; 1 if so. */
uint8_t KeyframesRestore(QuavetteEngine *engine, uint32_t sample);

/* The machine chosen last (QuavetteEngineSetMachine) in effect, and the
   processor, memory and chip at their start, with the tune data placed. */
void ResetMachine(QuavetteEngine *engine);
/* The machine back as the song's start left it: registers and memory; the
   wiring (step, chip) stays as the engine has it now. */
void RestoreStartMachine(QuavetteEngine *engine);
void LoadPsidImage(QuavetteEngine *engine, const uint8_t *image, uint32_t image_size);
void FindPlayAddress(QuavetteEngine *engine);

#ifdef __cplusplus
}
#endif

#endif
