// Every song's init and play calls end in their own RTS, far inside the
// bound that the core puts on one routine call.
#include <gtest/gtest.h>

#include <algorithm>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"
#include "tune_fixture.h"

namespace {

// The call as CpuCallRoutine makes it, stepped here to count instructions.
uint32_t CountedCall(uint16_t address, uint8_t a) {
  MachineState &m = machine_state;
  m.a = a;
  m.x = 0;
  m.y = 0;
  m.p = 0;
  m.s = 0xFF;
  m.pc = address;
  CpuPush(&machine_state, 0);
  CpuPush(&machine_state, 0);
  uint32_t steps = 0;
  while (m.pc > 1 && steps < CpuCallInstructionLimit) {
    CpuStep(&machine_state);
    steps++;
  }
  return steps;
}

// One frame's work must stay a small part of the bound, so that no song
// ever comes near the point where the player would cut a call short.
constexpr uint32_t kBudget = CpuCallInstructionLimit / 100;

TEST(TuneRoutines, InitAndNinetySecondsOfPlayCallsReturnWellInsideTheBound) {
  for (int song = 0; song < tune::kSongCount; song++) {
    SCOPED_TRACE(testing::Message() << "song " << song + 1);
    ASSERT_TRUE(PlayerLoad(builtin_tune, builtin_tune_size));
    ResetMachine(&test_engine);  // the machine as a song start finds it, before init
    const uint32_t init_steps = CountedCall(tune_info.init_address, (uint8_t)song);
    EXPECT_EQ(machine_state.pc, 1) << "init did not return through its RTS";
    EXPECT_EQ(machine_state.s, 0xFF);
    EXPECT_LT(init_steps, kBudget);
    EXPECT_NE(sid_state.registers[24] & 0x0F, 0) << "init left the volume at 0";
    uint32_t most = 0;
    for (uint32_t frame = 0; frame < tune::kFrames90s; frame++) {
      const uint32_t steps = CountedCall(tune_info.play_address, 0);
      ASSERT_EQ(machine_state.pc, 1) << "play did not return through its RTS in frame " << frame;
      ASSERT_EQ(machine_state.s, 0xFF) << "frame " << frame;
      most = std::max(most, steps);
    }
    EXPECT_LT(most, kBudget);
    RecordProperty("song" + std::to_string(song + 1) + "_init_instructions", (int)init_steps);
    RecordProperty("song" + std::to_string(song + 1) + "_most_play_instructions", (int)most);
  }
}

}  // namespace
