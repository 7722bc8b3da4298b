// The engine the tests look into: the library's default engine, the one
// the Player calls drive, under the names of its parts. A test that needs
// an engine of its own makes one (engines_test.cpp).
#ifndef QUAVETTE_TESTS_TEST_ENGINE_H
#define QUAVETTE_TESTS_TEST_ENGINE_H

#include "cpu/cpu.h"
#include "engine/engine.h"
#include "sid/sid.h"

inline QuavetteEngine &test_engine = *DefaultEngine();
inline MachineState &machine_state = test_engine.machine;
inline SidState &sid_state = test_engine.sid;
inline KeptImage &kept_image = test_engine.image;

#endif
