/*
 * The player's own records and procedures, shared by its files and its
 * tests: the kept tune copy, the output ring and the steps between a PSID
 * image and a frame of samples.
 */
#ifndef QUAVETTE_PLAYER_H
#define QUAVETTE_PLAYER_H

#include <stdint.h>

#include "cpu/cpu.h"
#include "platform.h"
#include "quavette.h"
#include "sid/sid.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  SampleRate = 44100,
  FrameSamples = 882,                      /* one 1/50 s frame at 44100 Hz */
  RingSegments = 16,
  SegmentBytes = FrameSamples * 2 * 2,     /* stereo, 16-bit: 3528 */
  RingBytes = SegmentBytes * RingSegments, /* 56448, 320 ms */
  PsidHeaderSize = 0x76                    /* every field the loader reads lies below */
};

typedef struct KeptImage {
  uint8_t *data;            /* the tune data after the load address; null until the first load */
  uint32_t size;
  uint32_t load_address;
  uint32_t speed;           /* the header's speed bits: the compatible machine's rate, the timing warning */
} KeptImage;

/* 1 when the header's speed bits ask for the CIA timer for song (0-based):
   bit n is song n + 1, and songs above 32 share bit 31. */
static inline uint8_t SongUsesCiaTimer(uint32_t speed, uint8_t song) {
  return (uint8_t)((speed >> (song < 31 ? song : 31)) & 1);
}

extern KeptImage kept_image;

typedef struct PlayerState {
  HANDLE thread;
  HWAVEOUT wave_out;
  uint32_t write_segment;   /* 0 to 15: where the next frame block goes */
  WAVEHDR wave_header;
  MMTIME position;
  uint8_t stop_requested;
  uint8_t running;
  uint8_t output_started;
  uint8_t current_song;     /* 0-based, the init routine's A */
  uint8_t song_change;
  int16_t block[FrameSamples];
  int16_t ring[RingSegments * FrameSamples * 2];
} PlayerState;

extern PlayerState player_state;

/* Every field of a PSID or RSID header, as the file gives it (big-endian
   words made numbers). The fields of version 2 and later are 0 for a
   version 1 header or one cut short. */
typedef struct PsidHeader {
  char magic[4];            /* "PSID" or "RSID" for a tune file */
  uint16_t version;         /* 1 to 4 */
  uint16_t data_offset;
  uint16_t load_address;    /* 0: the data block's first two bytes give it */
  uint16_t init_address;
  uint16_t play_address;
  uint16_t songs;
  uint16_t start_song;      /* 1-based */
  uint32_t speed;           /* bit n for song n + 1 (songs above 32: bit 31): 0 VBI, 1 CIA timer */
  uint16_t flags;           /* version 2+: bits 2-3 clock, bits 4-5 chip model */
  uint8_t start_page;       /* version 2+: free memory for a relocating driver */
  uint8_t page_length;
  uint8_t second_sid;       /* version 3+: address $Dxx0 as xx, 0 for none */
  uint8_t third_sid;        /* version 4+ */
} PsidHeader;

/* 1 and the header's fields when the image holds a whole version 1 header
   (0x76 bytes), else 0. Used by whoever shows or checks a header; loading
   reads only what playing needs. */
uint8_t ReadPsidHeader(const uint8_t *image, uint32_t size, PsidHeader *header);

/* A machine other than the simple one (the compatible machine's file
   defines the one there is); PlayerSetMachine installs it. */
typedef struct EngineMachine {
  void (*step)(void);             /* the processor's instruction, for every routine */
  uint8_t (*start)(uint8_t song); /* after the reset, before init: the song init is given */
  uint32_t (*play)(void);         /* one play call; returns the samples until the next, at least 1 */
} EngineMachine;

/* The engine: the song in play and where it stands. */
typedef struct EngineState {
  uint32_t position;        /* samples rendered since the song started */
  uint32_t samples_to_call; /* samples before the next play call; 0: it comes first */
  uint32_t cycle_remainder; /* compatible rate: call cycles x SampleRate not yet made samples, below the PAL clock */
  int32_t call;             /* the routine running or run last: -1 init, n the play call n of the song */
  uint8_t song;             /* 0-based, the init routine's A */
  const EngineMachine *machine;       /* the song's machine; null: the simple machine */
  const EngineMachine *next_machine;  /* PlayerSetMachine's choice, from the next load or song start */
  int16_t scratch[FrameSamples];  /* where a seek drops what it skips */
  MachineState start_machine;     /* the machine as the song's start left it */
  SidState start_sid;
} EngineState;

extern EngineState engine_state;

/* What the song has done so far that a listener should know about. */
typedef struct EngineWarnings {
  uint32_t undocumented_run;  /* undocumented opcodes run as no-ops (simple machine) */
  uint32_t calls_cut_off;     /* init or play calls stopped by the instruction bound */
  uint8_t start_song_zero;    /* the header's start song is 0 and it was started (simple machine) */
  uint8_t cia_timing_at_50hz; /* the song asks for the CIA timer and plays at 50 Hz (simple machine) */
} EngineWarnings;

/* The warnings of the song in play, counted from its start. */
void EngineReadWarnings(EngineWarnings *warnings);

/* The open sequence, once: check, reset, load, then init with the default
   song when bit 0 of use_default_song is set, else with song. 0 when the
   image is refused, and then nothing has changed. */
uint8_t EngineOpen(const void *image, uint32_t size, uint8_t use_default_song, uint8_t song);
/* Reset and init: the song from its beginning, as a stop does. */
void EngineStartSong(uint8_t song);

void CopyBytes(const void *source, void *destination, uint32_t count);
void ClearBytes(void *destination, uint32_t count);

/* The one heap block: GlobalAlloc/GlobalFree on Windows. */
uint8_t *KeptBlockAllocate(uint32_t size);
void KeptBlockRelease(uint8_t *block);

void ResetMachine(void);
void LoadPsidImage(const uint8_t *image, TuneInfo *info, uint32_t image_size);
void FindPlayAddress(TuneInfo *info);
void RenderFrameBlock(void);
void FillRing(void);

/* What the device has taken from the ring since its last reset, from its
   32-bit byte count. Only differences of the count are used, so its wrap
   after 2^32 bytes costs nothing, and a refill is owed for every whole
   segment taken, however late the look comes. */
typedef struct PositionTrack {
  uint32_t last_bytes;        /* the count at the previous look */
  uint32_t partial_bytes;     /* taken past the last whole segment: below SegmentBytes */
  uint32_t taken_segments;    /* whole segments taken since the reset */
  uint32_t refilled_segments; /* segments rendered again since the reset */
} PositionTrack;

void PositionRestart(PositionTrack *track);
void PositionUpdate(PositionTrack *track, uint32_t byte_count);
/* 1 when a taken segment still waits for its refill; it is counted as refilled. */
uint8_t PositionTakeRefill(PositionTrack *track);
/* One pass of the audio thread: the device's answer to a look at its
   position (answered: the look succeeded, in bytes), then 1 when a block
   is to be rendered now. A failed look renders nothing. */
uint8_t PositionLook(PositionTrack *track, uint8_t answered, uint32_t byte_count);
/* Milliseconds of output the device has taken since the reset. */
uint32_t PositionMilliseconds(const PositionTrack *track);

#ifdef _WIN32
/* The audio thread and the lock it shares with the control operations. */
DWORD WINAPI AudioThreadMain(LPVOID parameter);
void PlayerRestartPosition(void);
void PlayerEnterRender(void);
void PlayerLeaveRender(void);
void PlayerMarkStarting(uint8_t starting);
#endif

#ifdef __cplusplus
}
#endif

#endif
