// Test fixtures built in memory: PSID images (the shared builder), and a
// clean machine to run 6502 bytes on.
#ifndef QUAVETTE_TESTS_PSID_FIXTURE_H
#define QUAVETTE_TESTS_PSID_FIXTURE_H

#include <cstdint>
#include <initializer_list>

#include "../support/psid_image.h"
#include "cpu/cpu.h"
#include "player.h"
#include "sid/sid.h"

namespace fixture {

// A machine as the player leaves it before its first load: no kept copy,
// memory and chip state zero, S = $FF, noise registers seeded.
inline void BareMachine() {
  if (kept_image.data) KeptBlockRelease(kept_image.data);
  kept_image.data = nullptr;
  kept_image.size = 0;
  kept_image.load_address = 0;
  ClearBytes(&tune_info, sizeof tune_info);
  ResetMachine();
}

inline void Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) machine_state.memory[address++] = b;
}

}  // namespace fixture

#endif
