// What a listener should know about the song in play: the places where the
// simple machine plays it otherwise than a C64 would, and routines that
// never returned. Counted by the processor from the song's start; kept
// apart so that a program that only plays does not carry it.
#include "player.h"

extern "C" void EngineReadWarnings(EngineWarnings *w) {
  const EngineState &e = engine_state;
  const uint8_t simple = e.machine == 0;
  w->undocumented_run = machine_state.undocumented_run;
  w->calls_cut_off = machine_state.calls_cut_off;
  w->start_song_zero = simple && tune_info.default_song == 0 && e.song == 0xFF;
  w->cia_timing_at_50hz = simple && SongUsesCiaTimer(kept_image.speed, e.song);
}
