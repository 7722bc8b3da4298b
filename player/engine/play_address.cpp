// Tunes whose header gives play address 0 install an interrupt handler in
// the IRQ vector at $0314/$0315 and expect it to be called every frame.
// Running init once shows where; the handler is then called like any play
// routine (an RTI returns as RTS does here).
#include "cpu/cpu.h"
#include "player.h"

extern "C" void FindPlayAddress(TuneInfo *info) {
  CpuCallRoutine(info->init_address, 0);
  info->play_address = (uint16_t)(machine_state.memory[0x0314] | machine_state.memory[0x0315] << 8);
}
