/*
 * Quavette: a small C64 music player library (PSID tunes, versions 1 and 2).
 *
 * The engine is a value the program owns: QuavetteEngineInit makes one in
 * memory the program gives (static, stack or heap; the library never
 * allocates), and every QuavetteEngine call takes it first. A program may
 * have any number of engines, on any number of threads, as long as each
 * engine is used by one thread at a time; they share no mutable state,
 * and each renders sample for sample what it renders alone.
 *
 * The older interface drives one default engine that the library owns:
 * - the device player (Windows): open a tune from memory or from an
 *   RT_RCDATA resource of the executable, and it plays on the default
 *   wave-out device from a time-critical thread;
 * - the portable Player calls (every system): load a tune and render its
 *   songs into buffers of your own, with exact seeking.
 * Both drive the default engine, so a program uses one or the other at a
 * time, never both at once, and makes every Player call from the same
 * thread. TuneInfo holds the header of the tune the default engine loaded
 * last; read it, never write it.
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

/* quavette.dll exports tune_info as data. A program that uses the DLL
   from Microsoft's compiler defines QUAVETTE_DLL before including this
   header, so that the compiler imports it (mingw's linker manages without;
   PlayerTuneInfo gives its address either way). */
#if defined(_WIN32) && defined(QUAVETTE_DLL)
#define QUAVETTE_DATA __declspec(dllimport)
#else
#define QUAVETTE_DATA
#endif

extern QUAVETTE_DATA TuneInfo tune_info;

/*
 * Nonzero when the loader accepts the image: it holds the whole header and
 * the two load-address bytes at its data offset. PlayerOpen refuses every
 * other image and keeps the tune it had.
 */
uint8_t PlayerValidateImage(const void *image, uint32_t size);

/*
 * What an image is, so that a program can say why a load refuses it.
 * PlayerLoad, QuavetteEngineLoad and PlayerOpenFile take only
 * QuavetteImagePsid and return QuavetteLoadRefused (0) for the others:
 * QuavetteImageNotPsid (the first four bytes are not "PSID": a text file,
 * a WAV file), QuavetteImageRsid (an RSID tune, which needs a whole C64)
 * and QuavetteImageTruncated ("PSID", but too short for its header and its
 * data offset). PlayerOpen keeps to PlayerValidateImage alone.
 */
enum {
  QuavetteImageNotPsid = 0,
  QuavetteImagePsid = 1,
  QuavetteImageRsid = 2,
  QuavetteImageTruncated = 3
};
uint8_t QuavetteCheckImage(const void *image, uint32_t size);

/* What the load calls return: 0 is a refusal, as it always was. */
enum { QuavetteLoadRefused = 0, QuavetteLoaded = 1 };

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
 * Opens the PSID file at path (a file name in the ANSI code page) as
 * PlayerOpen opens an image from memory. 1 when the tune plays; 0 when the
 * file cannot be read or holds no PSID image (QuavetteCheckImage says
 * why), and then the tune in play goes on; 0 too when no sound device
 * could be opened (then the state is PlayerStateNoDevice).
 */
uint8_t PlayerOpenFile(const char *path, uint8_t use_default_song, uint8_t song);

/* The address of tune_info, for callers that cannot import data. */
const TuneInfo *PlayerTuneInfo(void);

/*
 * What the device player is doing. Closed: no tune open (before the first
 * open and after PlayerClose). PlayerOpen starts Playing; PlayerPause holds
 * a playing output (Paused) until PlayerResume; PlayerStop rewinds to the
 * song's start (Stopped, also ending a pause) until PlayerPlay. A song
 * change keeps the state, paused or stopped at the new song's start.
 * PlayerPause acts only while Playing, PlayerResume only while Paused and
 * PlayerPlay only while Stopped. NoDevice: a tune is open but no sound
 * device could be opened, so nothing is heard and the time stays 0; the
 * control calls change nothing audible, PlayerClose closes it, and
 * PlayerOpenFile returns 0.
 */
enum {
  PlayerStateClosed = 0,
  PlayerStatePlaying = 1,
  PlayerStatePaused = 2,
  PlayerStateStopped = 3,
  PlayerStateNoDevice = 4
};
uint8_t PlayerGetState(void);

/*
 * Milliseconds of the current song the device has played: 0 after a stop
 * or a song change, standing still while paused. Counted from the device's
 * position, in steps of the device's own reads.
 */
uint32_t PlayerGetTime(void);

/*
 * Levels of the block being heard now, for meters: bits 0-7, 8-15 and
 * 16-23 the envelope levels of voices 1, 2 and 3 (0-255), bits 24-31 the
 * peak of the output after the volume (0-255). 0 when stopped or closed.
 */
uint32_t PlayerGetLevels(void);

/*
 * volume: 0 (silent) to 256 (full, the default: the samples exactly as
 * rendered); more counts as 256. Heard from the device's next read, not a
 * ring later; kept across songs, opens and closes.
 */
void PlayerSetVolume(uint16_t volume);

/*
 * The portable engine: 44100 Hz mono samples, exactly those the device
 * player puts into its ring (where left = right).
 *
 * PlayerLoad: 1 when the image is accepted; the machine is reset, the tune
 * loaded, TuneInfo set and the default song started at sample 0. 0 when it
 * is refused (anything but QuavetteImagePsid): nothing changes and the
 * song in progress goes on.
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
 * tune programs a fast timer), start song 0 playing song 1, and a load
 * address given in the header (then the data holds no load-address bytes;
 * the simple machine always reads them from the data). Other values are
 * ignored.
 */
enum { PlayerMachineSimple = 0, PlayerMachineCompatible = 1 };
void PlayerSetMachine(uint8_t machine);
/*
 * The sound chip, from the next load or song start, like the machine.
 * Plain (the default): the library's own chip, exactly as it always
 * sounded, at the PAL rate and 50 Hz whatever the header says. The
 * others are a C64's chip as measured ones sound (exponential envelopes,
 * combined waveforms, the model's filter, the board's low-pass and AC
 * coupling) at the header's clock, PAL or NTSC, which also sets the VBI
 * songs' rate (one call per video frame) and the CIA timer's; a PSID v3
 * or v4 header's second and third chips play at their addresses. 6581 and
 * 8580 choose the first chip's model; Auto takes the header's (unknown or
 * both: 6581). Other values are ignored. Costs several times the plain
 * chip's render time.
 */
enum { PlayerChipPlain = 0, PlayerChip6581 = 1, PlayerChip8580 = 2, PlayerChipAuto = 3 };
void PlayerSetChip(uint8_t chip);
uint8_t PlayerStartSong(uint8_t song);
void PlayerRender(int16_t *samples, uint32_t count);
uint32_t PlayerPosition(void);
void PlayerSeek(uint32_t sample);
/* QuavetteEngineMuteVoices for the default engine: the device player and
   the portable calls (the device player's ring is 320 ms ahead of what is
   heard, so a change is heard that much later). */
void PlayerMuteVoices(uint32_t muted);

/*
 * The engine as a value. Samples are 44100 Hz mono, signed 16-bit; the
 * play routine runs once before sample 0 and then once per frame of
 * QuavetteFrameSamples samples (the compatible machine may call it at
 * other rates where a song asks for the CIA timer).
 */
enum {
  QuavetteSampleRate = 44100,
  QuavetteFrameSamples = 882,       /* 1/50 s */
  QuavetteEngineAlignment = 16,     /* what QuavetteEngineInit's memory must be aligned to */
  QuavetteRegisterCount = 25        /* the sound chip's writable registers, $D400-$D418 */
};

typedef struct QuavetteEngine QuavetteEngine;

/* The bytes an engine needs: about 4.4 MiB (the machine's memory, the
   tune's data and the song's start, 64 KiB each, the keyframe store, and
   three accurate chips, about 50 KiB each). */
uint32_t QuavetteEngineSize(void);
/*
 * Makes a fresh engine in memory of QuavetteEngineSize() bytes aligned to
 * QuavetteEngineAlignment, and returns it (the same address); null when
 * memory is null or misaligned. The engine lives in that memory until the
 * program reuses it; it holds pointers into itself, so it must not be
 * moved or copied, only made again. A fresh engine has no tune: it renders
 * silence, and its machine is the simple one.
 */
QuavetteEngine *QuavetteEngineInit(void *memory);

/* As PlayerLoad, PlayerStartSong, PlayerRender, PlayerPosition, PlayerSeek,
   PlayerSetMachine and PlayerSetChip, on this engine. */
uint8_t QuavetteEngineLoad(QuavetteEngine *engine, const void *image, uint32_t size);
uint8_t QuavetteEngineStartSong(QuavetteEngine *engine, uint8_t song);
void QuavetteEngineRender(QuavetteEngine *engine, int16_t *samples, uint32_t count);
uint32_t QuavetteEnginePosition(const QuavetteEngine *engine);
void QuavetteEngineSeek(QuavetteEngine *engine, uint32_t sample);
void QuavetteEngineSetMachine(QuavetteEngine *engine, uint8_t machine);
void QuavetteEngineSetChip(QuavetteEngine *engine, uint8_t chip);

/*
 * Renders count samples into mix, exactly what QuavetteEngineRender gives,
 * and into voices[v] (v = 3 x chip + voice, 0-based; this chip model has
 * one chip, so v is 0 to 2) each voice's own output before the mixer: its
 * waveform times its envelope, scaled so that a voice at full level spans
 * the 16-bit range, whatever the volume, the filter and the mute mask (the
 * form an oscilloscope draws). A null voices, or a null voices[v], skips
 * that output; a null mix renders nothing.
 */
void QuavetteEngineRenderVoices(QuavetteEngine *engine, int16_t *mix, int16_t *const *voices,
                                uint32_t count);
/*
 * Leaves voices out of the mix from the next sample rendered: bits 4c,
 * 4c + 1 and 4c + 2 are the voices of chip c (bit 4c + 3, that chip's
 * volume-register samples, has no effect on this chip model). A muted
 * voice still runs: it syncs and ring-modulates the next, and its own
 * output still comes out of QuavetteEngineRenderVoices. 0 (the default)
 * mutes nothing. Kept across songs and loads.
 */
void QuavetteEngineMuteVoices(QuavetteEngine *engine, uint32_t muted);
/*
 * Keyframes: while a song renders, the engine keeps its state every
 * interval_samples samples of song time, in at most max_bytes of the
 * record's own store (4 MiB; more counts as that). A seek to any sample up
 * to the furthest point rendered then restores the keyframe at or before
 * it and renders at most one interval; exactly the samples of a render
 * from the start, as every seek gives. When the store is full, every
 * second keyframe goes and the interval doubles. An interval of 0 turns
 * them off. The default: one second, 4 MiB, enough for a 30-minute song
 * at that interval in all but rare tunes. Forgets the song's keyframes so
 * far.
 */
void QuavetteEngineSetKeyframes(QuavetteEngine *engine, uint32_t interval_samples, uint32_t max_bytes);

/* The TuneInfo of the engine's tune (all zero before the first load). */
const TuneInfo *QuavetteEngineTuneInfo(const QuavetteEngine *engine);
/* The song in play, 0-based: the init routine's A (255 for a header's
   start song 0 on the simple machine). */
uint8_t QuavetteEngineSong(const QuavetteEngine *engine);
/* Bits 0-7, 8-15 and 16-23: the envelope levels (0-255) of voices 1, 2
   and 3 after the last sample rendered, as PlayerGetLevels packs them. */
uint32_t QuavetteEngineLevels(const QuavetteEngine *engine);
/* The sound chip's register file as the tune's writes left it. */
const uint8_t *QuavetteEngineRegisters(const QuavetteEngine *engine);

/*
 * Every field of a PSID or RSID header, as the file gives it (big-endian
 * words made numbers). The fields of version 2 and later are 0 for a
 * version 1 header or one too short for them.
 */
typedef struct QuavetteHeader {
  char magic[4];            /* "PSID" or "RSID" for a tune file */
  uint16_t version;         /* 1 to 4 */
  uint16_t data_offset;
  uint16_t load_address;    /* 0: the data block's first two bytes give it (the simple machine always reads them) */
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
} QuavetteHeader;

/* 1 and the header's fields when the image holds a whole version 1 header
   (0x76 bytes), else 0 and a cleared header. Reads nothing else. */
uint8_t QuavetteReadHeader(const void *image, uint32_t size, QuavetteHeader *header);
/* The header of the engine's tune; 0 before the first load. */
uint8_t QuavetteEngineHeader(const QuavetteEngine *engine, QuavetteHeader *header);

/* What the song in play has done, counted from its start, that a listener
   should know about. */
typedef struct QuavetteWarnings {
  uint32_t undocumented_run;  /* undocumented opcodes run as no-ops (simple machine) */
  uint32_t calls_cut_off;     /* init or play calls stopped by the instruction bound */
  uint8_t start_song_zero;    /* the header's start song is 0 and it was started (simple machine) */
  uint8_t cia_timing_at_50hz; /* the song asks for the CIA timer and plays at 50 Hz (simple machine) */
  uint8_t chips_not_played;   /* the header's second and third chips that play nowhere: all of
                                 them on the plain chip (one chip, which every store in
                                 $D400-$D7FF reaches, as it always has), else those at
                                 addresses outside $D420-$D7E0 and $DE00-$DFE0 */
} QuavetteWarnings;
void QuavetteEngineWarnings(const QuavetteEngine *engine, QuavetteWarnings *warnings);

/*
 * Sees every store the tune makes into the sound chip's page, before the
 * chip takes it: call is -1 for init and n for the song's play call n;
 * sample is the song's first sample the write can change (0 for init);
 * chip is 0; register_number is the address AND $1F. The hook runs on the
 * thread that renders, inside the render; it must not call the engine. A
 * null hook turns it off. Stays set across loads and songs.
 */
typedef void (*QuavetteWriteHook)(void *user, int32_t call, uint32_t sample, uint8_t chip,
                                  uint8_t register_number, uint8_t value);
void QuavetteEngineSetWriteHook(QuavetteEngine *engine, QuavetteWriteHook hook, void *user);

#ifdef __cplusplus
}
#endif

#endif
