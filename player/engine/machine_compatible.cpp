// The compatible machine: tunes as a C64 plays them, where this differs
// from the simple machine. QuavetteEngineSetMachine is the one way in, so a program
// that never calls it carries none of this.
//
// - Every routine runs on CpuStepCompatible: undocumented opcodes and
//   decimal mode.
// - A song whose header speed bit asks for the CIA timer is called every
//   latch + 1 cycles of CIA 1 timer A at the PAL clock. The latch is what
//   the tune stored at $DC04 (low) / $DC05 (high), which stay ordinary
//   memory; before init they hold the KERNAL's latch $4025, 60 Hz, for a
//   tune that programs none. The timer takes a new latch when it fires, so
//   a latch stored by a play call sets the interval after the next call.
//   Songs with speed bit 0 are called every 1/50 s as on the simple machine.
// - A start song of 0 in the header plays song 1.
//
// Call times are exact in integers: each call's cycles x 44100 go into
// samples with the remainder carried, so the n-th call comes at
// floor(cycles so far x 44100 / 985248) however long the song plays.
#include "engine.h"

namespace {

enum {
  PalClock = 985248,          // processor cycles per second
  PalFrameCycles = 19656,     // cycles between two vertical blanks
  KernalTimerLatch = 0x4025,  // 985248 / 16422 = 60.0 Hz
  TimerLatchLow = 0xDC04,
  TimerLatchHigh = 0xDC05,
  // A hostile latch of 0 or 1 would call play a million times a second.
  // 256 cycles (3,849 Hz) is faster than any PSID tune asks (16 calls a
  // frame is 1,229 cycles) and keeps a call at least 11 samples apart.
  MinimumCallCycles = 256,
  // A play call may run this many instructions per cycle of its interval,
  // so that the calls of one frame together stay within the bound a single
  // 50 Hz call has: a routine that never returns costs no more per second
  // of song than on the simple machine.
  InstructionsPerCycle = CpuCallInstructionLimit / PalFrameCycles
};

uint8_t StartSong(QuavetteEngine *engine, uint8_t song) {
  // A start song of 0 reaches here as index 255.
  if (song == 0xFF) song = 0;
  if (SongUsesCiaTimer(engine->image.speed, song)) {
    engine->machine.memory[TimerLatchLow] = (uint8_t)KernalTimerLatch;
    engine->machine.memory[TimerLatchHigh] = (uint8_t)(KernalTimerLatch >> 8);
  }
  return song;
}

uint32_t PlayCall(QuavetteEngine *engine) {
  QuavetteEngine &e = *engine;
  if (!SongUsesCiaTimer(e.image.speed, e.song)) {
    CpuCallRoutine(&e.machine, e.info->play_address, 0);
    return FrameSamples;
  }
  // The interval that starts with this call: the latch as the call begins.
  const uint8_t *memory = e.machine.memory;
  uint32_t cycles = (uint32_t)(memory[TimerLatchLow] | memory[TimerLatchHigh] << 8) + 1;
  if (cycles < MinimumCallCycles) cycles = MinimumCallCycles;
  const uint32_t limit = cycles < PalFrameCycles ? cycles * InstructionsPerCycle
                                                 : (uint32_t)CpuCallInstructionLimit;
  CpuCallRoutineBounded(&e.machine, e.info->play_address, 0, limit);
  // samples = cycles x 44100 / 985248; at most 65536 x 44100 + 985247 < 2^32.
  const uint32_t scaled = cycles * SampleRate + e.cycle_remainder;
  e.cycle_remainder = scaled % PalClock;
  return scaled / PalClock;
}

const EngineMachine compatible_machine = {CpuStepCompatible, StartSong, PlayCall};

}  // namespace

extern "C" void QuavetteEngineSetMachine(QuavetteEngine *engine, uint8_t machine) {
  if (machine == PlayerMachineSimple) engine->next_kind = 0;
  if (machine == PlayerMachineCompatible) engine->next_kind = &compatible_machine;
}
