// The default engine: the one record that the Player calls, the device
// player and tune_info stand for. It is made at its first use (the
// library has no static constructors) and lives for the process. Its
// callers keep to one thread at a time, as the header asks.
#include "engine.h"

namespace {

struct DefaultRecord {
  alignas(QuavetteEngineAlignment) uint8_t memory[sizeof(QuavetteEngine)];
  uint8_t ready;
};

DefaultRecord default_record;

}  // namespace

extern "C" {

TuneInfo tune_info;

QuavetteEngine *DefaultEngine(void) {
  DefaultRecord &d = default_record;
  if (!d.ready) {
    EngineInit(d.memory)->info = &tune_info;  // tune_info is the default engine's own
    d.ready = 1;
  }
  return (QuavetteEngine *)d.memory;
}

uint8_t DefaultEngineOpen(const void *image, uint32_t size, uint8_t use_default_song, uint8_t song) {
  return EngineOpen(DefaultEngine(), image, size, use_default_song, song);
}

const TuneInfo *PlayerTuneInfo(void) { return &tune_info; }

// The portable calls keep keyframes (the device player has no use for them).
uint8_t PlayerLoad(const void *image, uint32_t size) {
  // A refused image changes nothing; PlayerLoad takes PSID images alone.
  if (QuavetteCheckImage(image, size) != QuavetteImagePsid) return QuavetteLoadRefused;
  KeyframesOn(DefaultEngine());
  return DefaultEngineOpen(image, size, 1, 0);
}
uint8_t PlayerStartSong(uint8_t song) { return QuavetteEngineStartSong(DefaultEngine(), song); }
void PlayerRender(int16_t *samples, uint32_t count) { QuavetteEngineRender(DefaultEngine(), samples, count); }
uint32_t PlayerPosition(void) { return QuavetteEnginePosition(DefaultEngine()); }
void PlayerSeek(uint32_t sample) {
  KeyframesOn(DefaultEngine());
  QuavetteEngineSeek(DefaultEngine(), sample);
}
void PlayerMuteVoices(uint32_t muted) { QuavetteEngineMuteVoices(DefaultEngine(), muted); }
void PlayerSetMachine(uint8_t machine) { QuavetteEngineSetMachine(DefaultEngine(), machine); }
void PlayerSetChip(uint8_t chip) { QuavetteEngineSetChip(DefaultEngine(), chip); }

}  // extern "C"
