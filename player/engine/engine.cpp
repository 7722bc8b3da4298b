// The engine: one tune, one song at a time, rendered sample by sample on
// demand. Every consumer goes through it: the device player's frame
// blocks, the renderer, the tests and the tools.
//
// A song is a timeline of play calls: the play routine runs once before
// sample 0 and again every FrameSamples samples, and the sound chip
// renders the samples between two calls from the registers the last call
// left. Rendering in pieces of any size gives the same samples, since the
// chip only picks up register writes at the start of a render and no
// writes happen between two pieces of the same frame.
//
// The compatible machine (machine_compatible.cpp) changes three things
// through engine_state.machine: the processor's instruction, the song init
// is given, and when the next call comes. Everything its schedule depends
// on lies in memory (the timer latch), in the song's header bits or in
// cycle_remainder, which restarts at 0 with the song, so a seek back to
// the song's start is exact on both machines.
#include "cpu/cpu.h"
#include "player.h"
#include "sid/sid.h"

extern "C" {

EngineState engine_state;

namespace {

// The song's clock back at its start, before the first play call.
void RestartTimeline(void) {
  EngineState &e = engine_state;
  e.position = 0;
  e.samples_to_call = 0;
  e.cycle_remainder = 0;
  e.call = -1;
}

// The machine chosen last comes into effect, for every routine from here
// (play-address discovery runs init too: its writes count as init's).
void SelectMachine(void) {
  EngineState &e = engine_state;
  e.machine = e.next_machine;
  cpu_hooks.step = e.machine ? e.machine->step : 0;
  e.call = -1;
}

// Init, then everything the song's start leaves, so that seeking backwards
// returns to exactly that state: a start after an open ran init on the
// memory that play-address discovery and the previous tune left, which a
// reset alone would not give back.
void StartInit(uint8_t song) {
  EngineState &e = engine_state;
  if (e.machine) song = e.machine->start(song);
  CpuCallRoutine(tune_info.init_address, song);
  e.song = song;
  RestartTimeline();
  CopyBytes(&machine_state, &e.start_machine, sizeof machine_state);
  CopyBytes(&sid_state, &e.start_sid, sizeof sid_state);
}

}  // namespace

uint8_t EngineOpen(const void *image, uint32_t size, uint8_t use_default_song, uint8_t song) {
  if (!PlayerValidateImage(image, size)) return 0;
  SelectMachine();
  ResetMachine();
  LoadPsidImage((const uint8_t *)image, &tune_info, size);
  // Not held against the song count: a default song of 0 gives index 255.
  if (use_default_song & 1) song = (uint8_t)(tune_info.default_song - 1);
  StartInit(song);
  return 1;
}

void EngineStartSong(uint8_t song) {
  SelectMachine();
  ResetMachine();
  StartInit(song);
}

uint8_t PlayerLoad(const void *image, uint32_t size) { return EngineOpen(image, size, 1, 0); }

uint8_t PlayerStartSong(uint8_t song) {
  if (song >= tune_info.song_count) return 0;
  EngineStartSong(song);
  return 1;
}

void PlayerRender(int16_t *samples, uint32_t count) {
  EngineState &e = engine_state;
  if (!samples) return;
  while (count) {
    if (e.samples_to_call == 0) {
      e.call++;
      if (e.machine) {
        e.samples_to_call = e.machine->play();
      } else {
        CpuCallRoutine(tune_info.play_address, 0);
        e.samples_to_call = FrameSamples;
      }
    }
    const uint32_t n = count < e.samples_to_call ? count : e.samples_to_call;
    SidRender(samples, n);
    samples += n;
    count -= n;
    e.samples_to_call -= n;
    e.position += n;
  }
}

uint32_t PlayerPosition(void) { return engine_state.position; }

void PlayerSeek(uint32_t sample) {
  EngineState &e = engine_state;
  if (sample < e.position) {
    CopyBytes(&e.start_machine, &machine_state, sizeof machine_state);
    CopyBytes(&e.start_sid, &sid_state, sizeof sid_state);
    RestartTimeline();
  }
  // The skipped samples are rendered and dropped: the chip's state after
  // them depends on every one.
  while (e.position < sample) {
    const uint32_t left = sample - e.position;
    PlayerRender(e.scratch, left < (uint32_t)FrameSamples ? left : (uint32_t)FrameSamples);
  }
}

}  // extern "C"
