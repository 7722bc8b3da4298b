// Tunes whose header gives play address 0 install an interrupt handler in
// the IRQ vector at $0314/$0315 and expect it to be called every frame.
// Running init once shows where; the handler is then called like any play
// routine (an RTI returns as RTS does here).
#include "engine.h"

extern "C" void FindPlayAddress(QuavetteEngine *engine) {
  const uint8_t *memory = engine->machine.memory;
  CpuCallRoutine(&engine->machine, engine->info->init_address, 0);
  engine->info->play_address = (uint16_t)(memory[0x0314] | memory[0x0315] << 8);
}
