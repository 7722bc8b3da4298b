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

// Init, then everything the song's start leaves, so that seeking backwards
// returns to exactly that state: a start after an open ran init on the
// memory that play-address discovery and the previous tune left, which a
// reset alone would not give back.
void StartInit(QuavetteEngine &e, uint8_t song) {
  if (e.kind) song = e.kind->start(&e, song);
  CpuCallRoutine(&e.machine, e.info->init_address, song);
  e.song = song;
  RestartTimeline(e);
  CopyBytes(&e.machine, &e.start_machine, sizeof e.machine);
  CopyBytes(&e.sid, &e.start_sid, sizeof e.sid);
  if (e.keyframes.restart) e.keyframes.restart(&e);
}

// The song's next count samples, and each voice's own where asked for
// (the plain render has a copy of its own without them).
template <bool kVoices>
void RenderSpan(QuavetteEngine &e, int16_t *samples, int16_t *const *voices, uint32_t count) {
  int16_t *parts[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; kVoices && voices && i < 3; i++) parts[i] = voices[i];
  while (count) {
    if (e.samples_to_call == 0) {
      // Keyframes are taken just before a play call, once their time has come.
      if (e.position >= e.keyframes.due) e.keyframes.keep(&e);
      e.call++;
      if (e.kind) {
        e.samples_to_call = e.kind->play(&e);
      } else {
        CpuCallRoutine(&e.machine, e.info->play_address, 0);
        e.samples_to_call = FrameSamples;
      }
    }
    const uint32_t n = count < e.samples_to_call ? count : e.samples_to_call;
    if (kVoices) {
      SidRenderVoices(&e.sid, samples, voices ? parts : 0, n);
      for (int16_t *&part : parts) {
        if (part) part += n;
      }
    } else {
      SidRender(&e.sid, samples, n);
    }
    samples += n;
    count -= n;
    e.samples_to_call -= n;
    e.position += n;
  }
}

}  // namespace

extern "C" {

uint32_t QuavetteEngineSize(void) { return sizeof(QuavetteEngine); }

QuavetteEngine *EngineInit(void *memory) {
  if (!memory || ((uintptr_t)memory & (QuavetteEngineAlignment - 1))) return 0;
  QuavetteEngine &e = *(QuavetteEngine *)memory;
  // The keyframe arena is written before it is read: it need not be cleared.
  ClearBytes(&e, (uint32_t)__builtin_offsetof(QuavetteEngine, keyframe_arena));
  // Stores go straight to the chip until a write hook is set.
  e.machine.chip_write = SidWriteChip;
  e.machine.chip = &e.sid;
  e.machine.s = 0xFF;
  e.info = &e.own_info;
  SidReset(&e.sid);
  e.call = -1;
  e.keyframes.due = NoKeyframeDue;
  return &e;
}

QuavetteEngine *QuavetteEngineInit(void *memory) {
  QuavetteEngine *e = EngineInit(memory);
  if (e) KeyframesOn(e);
  return e;
}

uint8_t EngineOpen(QuavetteEngine *engine, const void *image, uint32_t size, uint8_t use_default_song,
                   uint8_t song) {
  QuavetteEngine &e = *engine;
  if (!PlayerValidateImage(image, size)) return 0;
  ResetMachine(&e);
  LoadPsidImage(&e, (const uint8_t *)image, size);
  // Not held against the song count: a default song of 0 gives index 255.
  if (use_default_song & 1) song = (uint8_t)(e.info->default_song - 1);
  StartInit(e, song);
  return 1;
}

void EngineStartSong(QuavetteEngine *engine, uint8_t song) {
  ResetMachine(engine);
  StartInit(*engine, song);
}

uint8_t QuavetteEngineLoad(QuavetteEngine *engine, const void *image, uint32_t size) {
  if (QuavetteCheckImage(image, size) != QuavetteImagePsid) return QuavetteLoadRefused;
  return EngineOpen(engine, image, size, 1, 0);
}

uint8_t QuavetteEngineStartSong(QuavetteEngine *engine, uint8_t song) {
  if (song >= engine->info->song_count) return 0;
  EngineStartSong(engine, song);
  return 1;
}

void QuavetteEngineRender(QuavetteEngine *engine, int16_t *samples, uint32_t count) {
  // An accurate chip's song has a timeline of its own (the machine's
  // extension is the song's chip, at a short offset: the check stays small).
  if (const EngineChip *chip = (const EngineChip *)engine->machine.extension) return chip->render(engine, samples, count);
  if (samples) RenderSpan<false>(*engine, samples, 0, count);
}

void QuavetteEngineRenderVoices(QuavetteEngine *engine, int16_t *mix, int16_t *const *voices, uint32_t count) {
  if (engine->chip_kind) {
    // The accurate chips give the mix alone.
    engine->chip_kind->render(engine, mix, count);
    for (int i = 0; mix && voices && i < 3; i++) {
      if (voices[i]) ClearBytes(voices[i], count * sizeof *mix);
    }
    return;
  }
  if (mix) RenderSpan<true>(*engine, mix, voices, count);
}

void QuavetteEngineMuteVoices(QuavetteEngine *engine, uint32_t muted) {
  engine->muted = muted & 7;
  engine->sid.muted = engine->muted;
}

uint32_t QuavetteEnginePosition(const QuavetteEngine *engine) { return engine->position; }

void QuavetteEngineSeek(QuavetteEngine *engine, uint32_t sample) {
  QuavetteEngine &e = *engine;
  if (e.keyframes.keep) {
    KeyframesRestore(&e, sample);
  } else if (sample < e.position) {
    RestoreStartMachine(&e);
    CopyBytes(&e.start_sid, &e.sid, sizeof e.sid);
    if (e.chip_kind) e.chip_kind->load(&e, 0);
    RestartTimeline(e);
  }
  e.sid.muted = e.muted;  // the mask of now, not the snapshot's
  // The skipped samples are rendered and dropped: the chip's state after
  // them depends on every one.
  while (e.position < sample) {
    const uint32_t left = sample - e.position;
    QuavetteEngineRender(&e, e.scratch, left < (uint32_t)FrameSamples ? left : (uint32_t)FrameSamples);
  }
}

}  // extern "C"
