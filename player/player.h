/*
 * The player's own records and procedures, shared by its files and its
 * tests: the kept tune copy, the output ring and the steps between a PSID
 * image and a frame of samples.
 */
#ifndef QUAVETTE_PLAYER_H
#define QUAVETTE_PLAYER_H

#include <stdint.h>

#include "platform.h"
#include "quavette.h"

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
} KeptImage;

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

/* Follows the device's 32-bit byte count across its wrap. 2^32 is not a
   multiple of the ring's length, so after a wrap the count alone would name
   a segment other than the one the device plays. */
typedef struct PositionTrack {
  uint32_t last_bytes;      /* byte count seen at the previous look */
  uint32_t wrap_bytes;      /* ring offset the wraps so far add: (wraps x 2^32) mod RingBytes */
} PositionTrack;

uint32_t PlayerPlayingSegment(PositionTrack *track, uint32_t byte_count);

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
