// What a program may read of an engine between renders, and the hook on
// its register writes. Kept apart from the render, so that a program that
// only plays does not carry them.
#include "engine.h"

extern "C" {

const TuneInfo *QuavetteEngineTuneInfo(const QuavetteEngine *engine) { return &engine->info; }

uint8_t QuavetteEngineSong(const QuavetteEngine *engine) { return engine->song; }

// Envelope levels are 24 bits; a meter wants the top 8.
uint32_t QuavetteEngineLevels(const QuavetteEngine *engine) {
  const SidVoice *v = engine->sid.voices;
  return (uint32_t)(v[0].envelope >> 16) | (uint32_t)(v[1].envelope >> 16) << 8 |
         (uint32_t)(v[2].envelope >> 16) << 16;
}

const uint8_t *QuavetteEngineRegisters(const QuavetteEngine *engine) { return engine->sid.registers; }

void QuavetteEngineSetWriteHook(QuavetteEngine *engine, QuavetteWriteHook hook, void *user) {
  engine->write_hook = hook;
  engine->write_user = user;
}

}  // extern "C"
