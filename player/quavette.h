/*
 * Quavette: a small C64 music player library (PSID tunes, versions 1 and 2).
 *
 * One player per process. Open a tune from memory or from an RT_RCDATA
 * resource of the executable, and it plays on the default wave-out device
 * from a time-critical thread. Every operation is called from one thread.
 * TuneInfo holds the header of the tune in play; read it, never write it.
 *
 * This header compiles as C and as C++; the field offsets of TuneInfo are
 * fixed (natural alignment), so assembly callers may read it by offset.
 */
#ifndef QUAVETTE_H
#define QUAVETTE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TuneInfo {
  uint16_t load_address;    /* offset 0 */
  uint16_t init_address;    /* offset 2 */
  uint16_t play_address;    /* offset 4: found from the IRQ vector when the header gives 0 */
  uint8_t song_count;       /* offset 6 */
  uint8_t default_song;     /* offset 7: 1-based */
  uint16_t data_size;       /* offset 8: bytes placed in memory, modulo 65536 */
  char name[32];            /* offset 10: not always zero-terminated */
  char author[32];          /* offset 42 */
  char copyright[32];       /* offset 74 */
} TuneInfo;                 /* size 106 */

extern TuneInfo tune_info;

/*
 * Nonzero when the loader accepts the image: it holds the whole header and
 * the two load-address bytes at its data offset. PlayerOpen refuses every
 * other image and keeps the tune it had.
 */
uint8_t PlayerValidateImage(const void *image, uint32_t size);

/*
 * source: a PSID image of size bytes when from_memory is nonzero (read only
 * during the call), otherwise an RT_RCDATA resource name of the executable
 * (a number such as (const void *)103). Bit 0 of use_default_song starts
 * the tune's default song, else song (0-based).
 */
void PlayerOpen(const void *source, uint32_t size, uint8_t from_memory,
                uint8_t use_default_song, uint8_t song);
void PlayerClose(void);
void PlayerPlay(void);
void PlayerStop(void);
void PlayerPause(void);
void PlayerResume(void);
void PlayerSelectSong(uint8_t song);

#ifdef __cplusplus
}
#endif

#endif
