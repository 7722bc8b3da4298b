/*
 * The device player's own records and procedures, shared by its files and
 * its tests: the output ring, the audio thread's lock and the position
 * bookkeeping. The device player is a consumer of the default engine.
 */
#ifndef QUAVETTE_DEVICE_H
#define QUAVETTE_DEVICE_H

#include <stdint.h>

#include "engine/engine.h"
#include "platform.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  RingSegments = 16,
  SegmentBytes = FrameSamples * 2 * 2,     /* stereo, 16-bit: 3528 */
  RingBytes = SegmentBytes * RingSegments, /* 56448, 320 ms */
  FullVolume = 256                         /* PlayerSetVolume's unit gain */
};

/* PlayerState.output_started: 0 when stopped, else how the started output
   stands. A song changed while paused writes its ring to the device only
   at the resume. */
enum OutputState {
  OutputStopped = 0,
  OutputPlaying = 1,
  OutputPaused = 2,
  OutputPausedBeforeWrite = 3
};

typedef struct PlayerState {
  HANDLE thread;
  HWAVEOUT wave_out;
  uint32_t write_segment;   /* 0 to 15: where the next frame block goes */
  WAVEHDR wave_header;
  MMTIME position;
  uint8_t stop_requested;
  uint8_t running;
  uint8_t output_started;   /* OutputState */
  uint8_t current_song;     /* 0-based, the init routine's A */
  uint8_t song_change;
  uint16_t attenuation;     /* FullVolume - the volume: 0, the default, is full */
  /* Each segment's block as rendered, before the volume: a new volume
     rescales what the ring holds from these. */
  int16_t blocks[RingSegments][FrameSamples];
  uint8_t voice_levels[RingSegments][3];  /* envelope >> 16 of each voice after the block */
  int16_t ring[RingSegments * FrameSamples * 2];
} PlayerState;

extern PlayerState player_state;

void RenderFrameBlock(void);
void FillRing(void);
/* The segment's block into the ring, at the volume: left = right. */
void WriteSegment(uint32_t segment);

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
typedef struct RenderGuard {
  CRITICAL_SECTION lock;    /* serialises renders, machine resets and init runs */
  volatile LONG ready;      /* lock initialised (at the first control call, no static constructor) */
  volatile LONG caller_waiting;  /* the caller wants the lock: the thread stands back for it */
  volatile LONG starting;   /* a thread is created but has not yet submitted its first ring */
  PositionTrack track;      /* what the device has taken since its reset */
} RenderGuard;

extern RenderGuard render_guard;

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
