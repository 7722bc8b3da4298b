// One frame block: the engine's next 882 samples (1/50 s at 44100 Hz),
// written as equal left and right samples into the next segment of the
// output ring.
#include "player.h"

extern "C" {

PlayerState player_state;

void RenderFrameBlock(void) {
  PlayerState &p = player_state;
  const uint32_t s = p.write_segment;
  // Advanced first: while this block is computed it already names the next.
  p.write_segment = (s + 1) % RingSegments;
  PlayerRender(p.block, FrameSamples);
  int16_t *frame = p.ring + s * FrameSamples * 2;
  for (uint32_t i = 0; i < FrameSamples; i++) {
    frame[2 * i] = p.block[i];
    frame[2 * i + 1] = p.block[i];
  }
}

void FillRing(void) {
  do {
    RenderFrameBlock();
  } while (player_state.write_segment != 0);
}

}  // extern "C"
