// What a program can ask the device player while it plays: the state of
// the output, the time heard and the levels of the block heard now. The
// answers come from the device's own position, as the audio thread last
// read it, so they follow what the device has taken rather than what has
// been rendered ahead of it (the ring runs 16 blocks ahead).
#include "device.h"

extern "C" {

uint8_t PlayerGetState(void) {
  const PlayerState &p = player_state;
  if (!p.running) return PlayerStateClosed;
  PlayerEnterRender();
  // The audio thread has opened the device, or found none, by the time the
  // lock is ours: without one its handle stays null.
  const uint8_t state = !p.wave_out                         ? PlayerStateNoDevice
                        : p.output_started == OutputStopped ? PlayerStateStopped
                        : p.output_started == OutputPlaying ? PlayerStatePlaying
                                                            : PlayerStatePaused;
  PlayerLeaveRender();
  return state;
}

// A stop and a song change reset the device, and with it the count.
uint32_t PlayerGetTime(void) {
  if (!player_state.running) return 0;
  PlayerEnterRender();
  const uint32_t milliseconds = PositionMilliseconds(&render_guard.track);
  PlayerLeaveRender();
  return milliseconds;
}

// The segment the device reads now holds the block heard now: it is
// refilled only once the device has taken all of it.
uint32_t PlayerGetLevels(void) {
  const PlayerState &p = player_state;
  if (!p.running) return 0;
  PlayerEnterRender();
  uint32_t levels = 0;
  if (p.output_started) {
    const uint32_t s = render_guard.track.taken_segments % RingSegments;
    // The peak of what is heard, after the volume: |sample| / 128.
    const int16_t *frame = p.ring + s * FrameSamples * 2;
    uint32_t peak = 0;
    for (uint32_t i = 0; i < FrameSamples; i++) {
      const int32_t sample = frame[2 * i];
      const uint32_t size = (uint32_t)(sample < 0 ? -sample : sample);
      if (size > peak) peak = size;
    }
    peak >>= 7;
    levels = (uint32_t)p.voice_levels[s][0] | (uint32_t)p.voice_levels[s][1] << 8 |
             (uint32_t)p.voice_levels[s][2] << 16 | (peak > 255 ? 255 : peak) << 24;
  }
  PlayerLeaveRender();
  return levels;
}

}  // extern "C"
