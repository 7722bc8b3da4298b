// The driver leaves a C64's own memory alone: over init and a song's worth
// of play calls, it stores only into the tune's block, the four zero-page
// bytes a C64 leaves free ($FB-$FE), the stack and the sound chip. Above
// all nothing lands in $0300-$03FF, where the interrupt vectors are: a
// tune that clears them plays nothing after init on a real machine.
//
// Every other byte starts as a fill value; a store there shows as a byte
// that no longer holds it. A store of the fill value itself would hide, so
// each song runs twice, with two fills that no byte can equal both of.
#include <gtest/gtest.h>

#include <string>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "tune_fixture.h"

namespace {

bool DriverMayStore(uint32_t address) {
  const uint32_t start = tune_info.load_address, end = start + tune_info.data_size;
  return (address >= start && address < end) || (address >= 0xFB && address <= 0xFE) ||
         (address >= 0x0100 && address <= 0x01FF) || (address >= 0xD400 && address <= 0xD7FF);
}

TEST(TuneSystemAreas, InitAndPlayStoreOnlyIntoTheTunesOwnMemory) {
  for (int song = 0; song < tune::kSongCount; song++) {
    for (uint8_t fill : {0x55, 0xAA}) {
      SCOPED_TRACE(testing::Message() << "song " << song + 1 << ", fill $" << std::hex << (int)fill);
      ASSERT_TRUE(PlayerLoad(builtin_tune, builtin_tune_size));
      ResetMachine(&test_engine);
      for (uint32_t a = 0; a < 0x10000; a++) {
        if (!DriverMayStore(a)) machine_state.memory[a] = fill;
      }
      CpuCallRoutine(&machine_state, tune_info.init_address, (uint8_t)song);
      for (uint32_t frame = 0; frame < tune::kFrames90s; frame++) CpuCallRoutine(&machine_state, tune_info.play_address, 0);

      int outside = 0;
      for (uint32_t a = 0; a < 0x10000; a++) {
        if (DriverMayStore(a) || machine_state.memory[a] == fill) continue;
        if (++outside <= 5) ADD_FAILURE() << "a store at $" << std::hex << a;
      }
      EXPECT_EQ(outside, 0);
      for (uint32_t a = 0x0300; a < 0x0400; a++) ASSERT_EQ(machine_state.memory[a], fill) << std::hex << a;
    }
  }
}

}  // namespace
