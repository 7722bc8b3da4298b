// What a listener should know about the song in play: the places where the
// simple machine plays it otherwise than a C64 would, and routines that
// never returned. Counted by the processor from the song's start; kept
// apart so that a program that only plays does not carry it.
#include "engine.h"

extern "C" void QuavetteEngineWarnings(const QuavetteEngine *engine, QuavetteWarnings *w) {
  const QuavetteEngine &e = *engine;
  const uint8_t simple = e.kind == 0;
  w->undocumented_run = e.machine.undocumented_run;
  w->calls_cut_off = e.machine.calls_cut_off;
  w->start_song_zero = simple && e.info->default_song == 0 && e.song == 0xFF;
  w->cia_timing_at_50hz = simple && SongUsesCiaTimer(e.image.speed, e.song);
}
