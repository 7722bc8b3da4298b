// What a program may read of an engine between renders, and the hook on
// its register writes. Kept apart from the render, so that a program that
// only plays does not carry them.
#include "engine.h"

extern "C" {

const TuneInfo *QuavetteEngineTuneInfo(const QuavetteEngine *engine) { return engine->info; }

uint8_t QuavetteEngineSong(const QuavetteEngine *engine) { return engine->song; }

// Envelope levels are 24 bits; a meter wants the top 8.
uint32_t QuavetteEngineLevels(const QuavetteEngine *engine) {
  const SidVoice *v = engine->sid.voices;
  return (uint32_t)(v[0].envelope >> 16) | (uint32_t)(v[1].envelope >> 16) << 8 |
         (uint32_t)(v[2].envelope >> 16) << 16;
}

const uint8_t *QuavetteEngineRegisters(const QuavetteEngine *engine) { return engine->sid.registers; }

namespace {

// A store into the chip's page while a hook is set: the hook, then the chip.
void ReportedWrite(void *chip, uint8_t register_number, uint8_t value) {
  QuavetteEngine &e = *(QuavetteEngine *)chip;
  e.write_hook(e.write_user, e.call, e.call < 0 ? 0 : e.position, 0, register_number, value);
  SidWriteRegister(&e.sid, register_number, value);
}

}  // namespace

void QuavetteEngineSetWriteHook(QuavetteEngine *engine, QuavetteWriteHook hook, void *user) {
  QuavetteEngine &e = *engine;
  e.write_hook = hook;
  e.write_user = user;
  e.machine.chip_write = hook ? ReportedWrite : SidWriteChip;
  e.machine.chip = hook ? (void *)&e : (void *)&e.sid;
}

}  // extern "C"
