#include "player_harness.h"

void OpenImage(const std::vector<uint8_t> &image, bool use_default_song, uint8_t song) {
  PlayerOpen(image.data(), (uint32_t)image.size(), 1, use_default_song ? 1 : 0, song);
}

Frames RingNow() {
  Frames frames(RingFrames);
  for (size_t i = 0; i < frames.size(); i++) {
    frames[i] = (uint32_t)(uint16_t)player_state.ring[2 * i] |
                (uint32_t)(uint16_t)player_state.ring[2 * i + 1] << 16;
  }
  return frames;
}

bool WaitForOutputStarted() {
  return WaitUntil([] { return *(volatile uint8_t *)&player_state.output_started != 0; });
}

::testing::AssertionResult RingHoldsSongStart(const Frames &render) {
  if (render.size() < RingFrames) return ::testing::AssertionFailure() << "render too short";
  const Frames ring = RingNow();
  for (size_t i = 0; i < RingFrames; i++) {
    if (ring[i] != render[i]) {
      return ::testing::AssertionFailure() << "ring differs from the song's start at frame " << i
                                           << " (segment " << i / BlockFrames << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CaptureHasSongFrom(size_t from, const Frames &render, size_t min_frames,
                                              size_t *end) {
  const Frames capture = ReadCapture();
  const Alignment at = AlignRender(capture, from, render);
  if (!at.found) {
    return ::testing::AssertionFailure() << "the song's start is not in the capture after frame "
                                         << from << " (capture has " << capture.size() << ")";
  }
  // The render itself starts with render_at silent frames.
  if (!AllSilent(capture, from, at.capture_at)) {
    return ::testing::AssertionFailure() << "sound other than the song between frame " << from
                                         << " and its start at " << at.capture_at;
  }
  const FollowResult run = FollowRender(capture, at, render, false);
  if (end) *end = run.capture_end;
  if (run.matched < min_frames) {
    return ::testing::AssertionFailure()
           << "the capture follows the render for " << run.matched << " frames only (wanted "
           << min_frames << "), from capture frame " << at.capture_at << "; it differs at "
           << run.capture_end << " of " << capture.size();
  }
  return ::testing::AssertionSuccess();
}
