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
// through the engine's kind: the processor's instruction, the song init
// is given, and when the next call comes. Everything its schedule depends
// on lies in memory (the timer latch), in the song's header bits or in
// cycle_remainder, which restarts at 0 with the song, so a seek back to
// the song's start is exact on both machines.
#include "engine.h"

namespace {

// The song's clock back at its start, before the first play call.
void RestartTimeline(QuavetteEngine &e) {
  e.position = 0;
  e.samples_to_call = 0;
  e.cycle_remainder = 0;
  e.call = -1;
}

// Every store into the chip's page: the program's hook sees it first.
void ChipWrite(void *chip, uint8_t register_number, uint8_t value) {
  QuavetteEngine &e = *(QuavetteEngine *)chip;
  if (e.write_hook) {
    e.write_hook(e.write_user, e.call, e.call < 0 ? 0 : e.position, 0, register_number, value);
  }
  SidWriteRegister(&e.sid, register_number, value);
}

// The machine chosen last comes into effect, for every routine from here
// (play-address discovery runs init too: its writes count as init's).
void SelectMachine(QuavetteEngine &e) {
  e.kind = e.next_kind;
  e.machine.step = e.kind ? e.kind->step : 0;
  e.call = -1;
}

// Init, then everything the song's start leaves, so that seeking backwards
// returns to exactly that state: a start after an open ran init on the
// memory that play-address discovery and the previous tune left, which a
// reset alone would not give back.
void StartInit(QuavetteEngine &e, uint8_t song) {
  if (e.kind) song = e.kind->start(&e, song);
  CpuCallRoutine(&e.machine, e.info.init_address, song);
  e.song = song;
  RestartTimeline(e);
  CopyBytes(&e.machine, &e.start_machine, sizeof e.machine);
  CopyBytes(&e.sid, &e.start_sid, sizeof e.sid);
}

}  // namespace

extern "C" {

uint32_t QuavetteEngineSize(void) { return sizeof(QuavetteEngine); }

QuavetteEngine *QuavetteEngineInit(void *memory) {
  if (!memory || ((uintptr_t)memory & (QuavetteEngineAlignment - 1))) return 0;
  QuavetteEngine &e = *(QuavetteEngine *)memory;
  ClearBytes(&e, sizeof e);
  e.machine.chip_write = ChipWrite;
  e.machine.chip = &e;
  e.machine.s = 0xFF;
  SidReset(&e.sid);
  e.call = -1;
  return &e;
}

uint8_t EngineOpen(QuavetteEngine *engine, const void *image, uint32_t size, uint8_t use_default_song,
                   uint8_t song) {
  QuavetteEngine &e = *engine;
  if (!PlayerValidateImage(image, size)) return 0;
  SelectMachine(e);
  ResetMachine(&e);
  LoadPsidImage(&e, (const uint8_t *)image, size);
  // Not held against the song count: a default song of 0 gives index 255.
  if (use_default_song & 1) song = (uint8_t)(e.info.default_song - 1);
  StartInit(e, song);
  return 1;
}

void EngineStartSong(QuavetteEngine *engine, uint8_t song) {
  SelectMachine(*engine);
  ResetMachine(engine);
  StartInit(*engine, song);
}

uint8_t QuavetteEngineLoad(QuavetteEngine *engine, const void *image, uint32_t size) {
  if (QuavetteCheckImage(image, size) != QuavetteImagePsid) return QuavetteLoadRefused;
  return EngineOpen(engine, image, size, 1, 0);
}

uint8_t QuavetteEngineStartSong(QuavetteEngine *engine, uint8_t song) {
  if (song >= engine->info.song_count) return 0;
  EngineStartSong(engine, song);
  return 1;
}

void QuavetteEngineRender(QuavetteEngine *engine, int16_t *samples, uint32_t count) {
  QuavetteEngine &e = *engine;
  if (!samples) return;
  while (count) {
    if (e.samples_to_call == 0) {
      e.call++;
      if (e.kind) {
        e.samples_to_call = e.kind->play(&e);
      } else {
        CpuCallRoutine(&e.machine, e.info.play_address, 0);
        e.samples_to_call = FrameSamples;
      }
    }
    const uint32_t n = count < e.samples_to_call ? count : e.samples_to_call;
    SidRender(&e.sid, samples, n);
    samples += n;
    count -= n;
    e.samples_to_call -= n;
    e.position += n;
  }
}

uint32_t QuavetteEnginePosition(const QuavetteEngine *engine) { return engine->position; }

void QuavetteEngineSeek(QuavetteEngine *engine, uint32_t sample) {
  QuavetteEngine &e = *engine;
  if (sample < e.position) {
    CopyBytes(&e.start_machine, &e.machine, sizeof e.machine);
    CopyBytes(&e.start_sid, &e.sid, sizeof e.sid);
    RestartTimeline(e);
  }
  // The skipped samples are rendered and dropped: the chip's state after
  // them depends on every one.
  while (e.position < sample) {
    const uint32_t left = sample - e.position;
    QuavetteEngineRender(&e, e.scratch, left < (uint32_t)FrameSamples ? left : (uint32_t)FrameSamples);
  }
}

}  // extern "C"
