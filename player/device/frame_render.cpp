// One frame block: the engine's next 882 samples (1/50 s at 44100 Hz),
// kept as rendered beside the ring and written at the volume as equal left
// and right samples into the next segment of the output ring.
#include "device.h"

extern "C" {

PlayerState player_state;

void WriteSegment(uint32_t segment) {
  PlayerState &p = player_state;
  // sample x volume / 256: at the default gain of 256 every sample stays
  // exactly as rendered.
  const int32_t gain = FullVolume - (int32_t)p.attenuation;
  const int16_t *block = p.blocks[segment];
  int16_t *frame = p.ring + segment * FrameSamples * 2;
  for (uint32_t i = 0; i < FrameSamples; i++) {
    const int16_t sample = (int16_t)(block[i] * gain >> 8);
    frame[2 * i] = sample;
    frame[2 * i + 1] = sample;
  }
}

void RenderFrameBlock(void) {
  PlayerState &p = player_state;
  const uint32_t s = p.write_segment;
  // Advanced first: while this block is computed it already names the next.
  p.write_segment = (s + 1) % RingSegments;
  PlayerRender(p.blocks[s], FrameSamples);
  // The meters show each voice as the block leaves it.
  const SidVoice *voices = DefaultEngine()->sid.voices;
  for (uint32_t v = 0; v < 3; v++) p.voice_levels[s][v] = (uint8_t)(voices[v].envelope >> 16);
  WriteSegment(s);
}

void FillRing(void) {
  do {
    RenderFrameBlock();
  } while (player_state.write_segment != 0);
}

}  // extern "C"
