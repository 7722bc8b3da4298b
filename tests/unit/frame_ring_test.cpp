// Frame blocks and the output ring: one play call and 882 samples per
// block, written twice (left, right) into the segment named by
// write_segment, which moves on around the 16 segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device.h"
#include "psid_fixture.h"

namespace {

MachineState &m = machine_state;

// Init sets up a gated sawtooth; play counts frames in $40 and puts the
// count into FREQ HI and the volume, so every frame sounds different.
std::vector<uint8_t> FrameCountingTune() {
  fixture::Psid p;
  p.init = 0x1000;
  p.play = 0x1014;
  // Play stores A first: the player calls it with A = 0.
  p.data = {
      0xA9, 0x00,        // $1000 LDA #$00
      0x85, 0x40,        // $1002 STA $40
      0xA9, 0x21,        // $1004 LDA #$21     sawtooth, gate
      0x8D, 0x04, 0xD4,  // $1006 STA $D404
      0xA9, 0x09,        // $1009 LDA #$09
      0x8D, 0x05, 0xD4,  // $100B STA $D405
      0xA9, 0xA0,        // $100E LDA #$A0
      0x8D, 0x06, 0xD4,  // $1010 STA $D406
      0x60,              // $1013 RTS
      0x85, 0x41,        // $1014 STA $41
      0xE6, 0x40,        // $1016 INC $40
      0xA5, 0x40,        // $1018 LDA $40
      0x8D, 0x01, 0xD4,  // $101A STA $D401
      0x09, 0x08,        // $101D ORA #$08     volume 8 to 15
      0x8D, 0x18, 0xD4,  // $101F STA $D418
      0x60,              // $1022 RTS
  };
  return fixture::Build(p);
}

// The blocks the rules call for: play routine, then 882 samples, in turn.
std::vector<std::vector<int16_t>> ExpectedBlocks(const std::vector<uint8_t> &image, int count) {
  fixture::BareMachine();
  DefaultEngineOpen(image.data(), (uint32_t)image.size(), 0, 0);
  std::vector<std::vector<int16_t>> blocks;
  for (int k = 0; k < count; k++) {
    CpuCallRoutine(&machine_state, tune_info.play_address, 0);
    std::vector<int16_t> block(FrameSamples);
    SidRender(&sid_state, block.data(), FrameSamples);
    blocks.push_back(block);
  }
  return blocks;
}

void StartTune(const std::vector<uint8_t> &image) {
  fixture::BareMachine();
  DefaultEngineOpen(image.data(), (uint32_t)image.size(), 0, 0);
  machine_state.memory[0x41] = 0xEE;
  player_state.write_segment = 0;
  for (int16_t &s : player_state.ring) s = 0x7777;
}

void ExpectSegment(int segment, const std::vector<int16_t> &block) {
  const int16_t *frames = player_state.ring + segment * FrameSamples * 2;
  for (int i = 0; i < FrameSamples; i++) {
    ASSERT_EQ(frames[2 * i], block[i]) << "segment " << segment << " frame " << i << " left";
    ASSERT_EQ(frames[2 * i + 1], block[i]) << "segment " << segment << " frame " << i << " right";
  }
}

TEST(FrameRing, SixteenBlocksFillTheSegmentsInOrderAndComeBackToZero) {
  const std::vector<uint8_t> image = FrameCountingTune();
  const auto expected = ExpectedBlocks(image, 17);
  for (int k = 0; k + 1 < 16; k++) ASSERT_NE(expected[k], expected[k + 1]) << "frames must differ";

  StartTune(image);
  for (uint32_t k = 0; k < 16; k++) {
    RenderFrameBlock();
    EXPECT_EQ(player_state.write_segment, (k + 1) % 16);
  }
  for (int k = 0; k < 16; k++) ExpectSegment(k, expected[k]);
  EXPECT_EQ(m.memory[0x40], 16);
  EXPECT_EQ(m.memory[0x41], 0) << "A = 0 for the play routine";

  RenderFrameBlock();  // the seventeenth overwrites segment 0 only
  EXPECT_EQ(player_state.write_segment, 1u);
  ExpectSegment(0, expected[16]);
  ExpectSegment(1, expected[1]);
}

TEST(FrameRing, FillRingRendersSixteenBlocksFromSegmentZero) {
  const std::vector<uint8_t> image = FrameCountingTune();
  const auto expected = ExpectedBlocks(image, 16);
  StartTune(image);
  FillRing();
  EXPECT_EQ(player_state.write_segment, 0u);
  EXPECT_EQ(m.memory[0x40], 16);
  for (int k = 0; k < 16; k++) ExpectSegment(k, expected[k]);
}

TEST(FrameRing, PlayAddressZeroRunsNoCodeButTheChipStillSounds) {
  fixture::Psid p;
  p.play = 0;  // init leaves $0314/$0315 at zero
  p.data = {
      0xA9, 0x0F,        // $1000 LDA #$0F
      0x8D, 0x18, 0xD4,  // $1002 STA $D418    volume 15
      0xA9, 0x11,        // $1005 LDA #$11
      0x8D, 0x04, 0xD4,  // $1007 STA $D404    triangle, gate
      0xA9, 0x30,        // $100A LDA #$30
      0x8D, 0x01, 0xD4,  // $100C STA $D401
      0xA9, 0xF0,        // $100F LDA #$F0
      0x8D, 0x06, 0xD4,  // $1011 STA $D406    sustain 15
      0x60,              // $1014 RTS
  };
  const std::vector<uint8_t> image = fixture::Build(p);
  StartTune(image);
  ASSERT_EQ(tune_info.play_address, 0);
  // Code at $0000 that would count its runs if the call stepped into it.
  fixture::Poke(0x0000, {0xE6, 0x30, 0x60});  // INC $30; RTS
  std::vector<uint8_t> before(m.memory, m.memory + 65536);

  const auto expected = [&] {
    SidState chip = sid_state;
    std::vector<std::vector<int16_t>> blocks(3, std::vector<int16_t>(FrameSamples));
    for (auto &b : blocks) SidRender(&sid_state, b.data(), FrameSamples);
    sid_state = chip;
    return blocks;
  }();
  for (int k = 0; k < 3; k++) RenderFrameBlock();
  EXPECT_EQ(m.memory[0x30], 0);
  EXPECT_EQ(m.pc, 0);
  for (int a = 0x0200; a < 65536; a++) ASSERT_EQ(m.memory[a], before[a]) << a;
  for (int k = 0; k < 3; k++) ExpectSegment(k, expected[k]);
  for (const auto &block : expected) {
    EXPECT_NE(*std::max_element(block.begin(), block.end()), 0) << "the chip keeps sounding";
  }
}

}  // namespace
