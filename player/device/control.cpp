// The seven control operations of the device player. All of them run on
// the caller's one thread; the audio thread runs beside them, and every
// step here that touches the device, the machine or the ring holds the
// render lock of the audio thread's file.
#include "device.h"

extern "C" {

static void SetFlag(uint8_t *flag, uint8_t value) { *(volatile uint8_t *)flag = value; }

// The image comes from the executable's RT_RCDATA resources or from the
// caller's memory; it is checked before anything changes, so a missing
// resource or an image the loader would refuse leaves the tune in play,
// and its output, as they were.
void PlayerOpen(const void *source, uint32_t size, uint8_t from_memory,
                uint8_t use_default_song, uint8_t song) {
  PlayerState &p = player_state;
  const uint8_t *image = (const uint8_t *)source;
  if (!from_memory) {
    HRSRC found = FindResourceA(0, (LPCSTR)source, (LPCSTR)RT_RCDATA);
    if (!found) return;
    HGLOBAL loaded = LoadResource(0, found);
    if (!loaded) return;
    image = (const uint8_t *)LockResource(loaded);
    size = SizeofResource(0, found);
  }
  if (!PlayerValidateImage(image, size)) return;

  if (p.running) PlayerClose();

  // No audio thread exists now, so the machine is the caller's alone.
  EngineOpen(DefaultEngine(), image, size, use_default_song, song);
  p.current_song = DefaultEngine()->song;

  PlayerMarkStarting(1);
  p.thread = CreateThread(0, 0, AudioThreadMain, 0, 0, 0);
  if (p.thread) {
    SetThreadPriority(p.thread, THREAD_PRIORITY_TIME_CRITICAL);
    SetFlag(&p.running, 1);
  } else {
    PlayerMarkStarting(0);
  }
}

void PlayerClose(void) {
  PlayerState &p = player_state;
  if (p.running) {
    SetFlag(&p.stop_requested, 1);
    WaitForSingleObject(p.thread, INFINITE);
    CloseHandle(p.thread);
    p.thread = 0;
  }
  SetFlag(&p.stop_requested, 0);
  SetFlag(&p.running, 0);
  SetFlag(&p.output_started, OutputStopped);
  p.current_song = 0;
}

static void PlayLocked(void) {
  PlayerState &p = player_state;
  waveOutWrite(p.wave_out, &p.wave_header, sizeof p.wave_header);
  SetFlag(&p.output_started, OutputPlaying);
}

// Device reset, machine reset, the song's init and a fresh fill, all in one
// hold of the lock: the audio thread's next look sees the position back at
// 0 and the ring holding exactly the song's first 16 blocks. A stop also
// ends a pause: the device is left running and empty, so the next play is
// heard.
static void StopLocked(void) {
  PlayerState &p = player_state;
  waveOutReset(p.wave_out);
  PlayerRestartPosition();
  p.write_segment = 0;
  if (p.song_change == 0) {
    if (p.output_started >= OutputPaused) waveOutRestart(p.wave_out);
    SetFlag(&p.output_started, OutputStopped);
  }
  EngineStartSong(DefaultEngine(), p.current_song);
  FillRing();
}

// Started, paused or not, the ring is in the device already.
void PlayerPlay(void) {
  PlayerEnterRender();
  if (player_state.output_started == OutputStopped) PlayLocked();
  PlayerLeaveRender();
}

void PlayerStop(void) {
  PlayerEnterRender();
  StopLocked();
  PlayerLeaveRender();
}

// Only a started output pauses: a device paused while stopped would hold
// back the next play, and nothing would say so.
void PlayerPause(void) {
  PlayerState &p = player_state;
  PlayerEnterRender();
  if (p.output_started == OutputPlaying) {
    waveOutPause(p.wave_out);
    p.output_started = OutputPaused;
  }
  PlayerLeaveRender();
}

void PlayerResume(void) {
  PlayerState &p = player_state;
  PlayerEnterRender();
  if (p.output_started >= OutputPaused) {
    waveOutRestart(p.wave_out);
    if (p.output_started == OutputPausedBeforeWrite) PlayLocked();
    p.output_started = OutputPlaying;
  }
  PlayerLeaveRender();
}

// The output stays as it was: playing, paused at the new song's start, or
// stopped until the next play. Paused, the new ring is written only at the
// resume: a device fills its own buffer from a write even while paused,
// and its position would then run ahead of a song that has not started.
void PlayerSelectSong(uint8_t song) {
  PlayerState &p = player_state;
  if (!p.running) return;
  if (song >= tune_info.song_count) return;
  PlayerEnterRender();
  p.current_song = song;
  p.song_change++;
  StopLocked();
  p.song_change--;
  if (p.output_started == OutputPlaying) {
    PlayLocked();
  } else if (p.output_started == OutputPaused) {
    p.output_started = OutputPausedBeforeWrite;
  }
  PlayerLeaveRender();
}

}  // extern "C"
