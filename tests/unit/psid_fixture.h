// Test fixtures built in memory: PSID images (the shared builder), and a
// clean machine to run 6502 bytes on.
#ifndef QUAVETTE_TESTS_PSID_FIXTURE_H
#define QUAVETTE_TESTS_PSID_FIXTURE_H

#include <cstdint>
#include <initializer_list>

#include "../support/psid_image.h"
#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"

namespace fixture {

// A machine as the player leaves it before its first load: no kept copy,
// memory and chip state zero, S = $FF, noise registers seeded.
inline void BareMachine() {
  kept_image.size = 0;
  kept_image.load_address = 0;
  kept_image.header_size = 0;
  ClearBytes(test_engine.info, sizeof *test_engine.info);
  ClearBytes(&tune_info, sizeof tune_info);
  ResetMachine(&test_engine);
}

inline void Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) machine_state.memory[address++] = b;
}

}  // namespace fixture

#endif
