/*
 * Quavette: a small C64 music player library (PSID tunes, versions 1 and 2).
 *
 * One player per process, with two ways to use it:
 * - the device player (Windows): open a tune from memory or from an
 *   RT_RCDATA resource of the executable, and it plays on the default
 *   wave-out device from a time-critical thread;
 * - the portable engine (every system): load a tune and render its songs
 *   into buffers of your own, with exact seeking.
 * Both drive the one emulated machine, so a program uses one or the other
 * at a time, never both at once. Call every operation from the same
 * thread. TuneInfo holds the header of the tune loaded last; read it,
 * never write it.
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

/*
 * The portable engine: 44100 Hz mono samples, exactly those the device
 * player puts into its ring (where left = right).
 *
 * PlayerLoad: 1 when the image is accepted; the machine is reset, the tune
 * loaded, TuneInfo set and the default song started at sample 0. 0 when it
 * is refused: nothing changes and the song in progress goes on.
 * PlayerStartSong: song is 0-based (TuneInfo.default_song is 1-based);
 * 1 when the song starts again from its beginning, 0 (nothing changes)
 * when song is not below TuneInfo.song_count.
 * PlayerRender: the song's next count samples, however the calls split it.
 * PlayerPosition: samples rendered since the song started.
 * PlayerSeek: the next PlayerRender starts at that sample of the song,
 * exactly as if everything before it had been rendered. Forwards it runs
 * the song on without storing it (about as long as rendering it takes);
 * backwards it returns to the song's start and runs forwards from there.
 */
uint8_t PlayerLoad(const void *image, uint32_t size);
/*
 * The machine the tunes run on, from the next load or song start, for the
 * device player and the portable engine alike. Simple (the default): the
 * documented 6502 only, every song at 50 Hz. Compatible: what real tunes
 * rely on a C64: the undocumented opcodes, decimal mode, the CIA timer's
 * rate for songs whose header asks for it (several calls a frame where the
 * tune programs a fast timer), and start song 0 playing song 1. Other
 * values are ignored.
 */
enum { PlayerMachineSimple = 0, PlayerMachineCompatible = 1 };
void PlayerSetMachine(uint8_t machine);
uint8_t PlayerStartSong(uint8_t song);
void PlayerRender(int16_t *samples, uint32_t count);
uint32_t PlayerPosition(void);
void PlayerSeek(uint32_t sample);

#ifdef __cplusplus
}
#endif

#endif
