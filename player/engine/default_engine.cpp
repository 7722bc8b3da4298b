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

// tune_info shows the default engine's tune.
void ShowTuneInfo(void) { CopyBytes(&DefaultEngine()->info, &tune_info, sizeof tune_info); }

}  // namespace

extern "C" {

TuneInfo tune_info;

QuavetteEngine *DefaultEngine(void) {
  DefaultRecord &d = default_record;
  if (!d.ready) {
    QuavetteEngineInit(d.memory);
    d.ready = 1;
  }
  return (QuavetteEngine *)d.memory;
}

uint8_t DefaultEngineOpen(const void *image, uint32_t size, uint8_t use_default_song, uint8_t song) {
  if (!EngineOpen(DefaultEngine(), image, size, use_default_song, song)) return 0;
  ShowTuneInfo();
  return 1;
}

const TuneInfo *PlayerTuneInfo(void) { return &tune_info; }

uint8_t PlayerLoad(const void *image, uint32_t size) {
  if (QuavetteCheckImage(image, size) != QuavetteImagePsid) return QuavetteLoadRefused;
  return DefaultEngineOpen(image, size, 1, 0);
}
uint8_t PlayerStartSong(uint8_t song) { return QuavetteEngineStartSong(DefaultEngine(), song); }
void PlayerRender(int16_t *samples, uint32_t count) { QuavetteEngineRender(DefaultEngine(), samples, count); }
uint32_t PlayerPosition(void) { return QuavetteEnginePosition(DefaultEngine()); }
void PlayerSeek(uint32_t sample) { QuavetteEngineSeek(DefaultEngine(), sample); }
void PlayerSetMachine(uint8_t machine) { QuavetteEngineSetMachine(DefaultEngine(), machine); }

}  // extern "C"
