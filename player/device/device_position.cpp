// The device player's bookkeeping of the device's play position, apart
// from the device itself so that it runs and is tested on every system.
//
// The device reports a 32-bit count of the bytes it has taken since its
// last reset. Comparing segment numbers would lose whole laps of the ring
// when the audio thread is held off for 16 segments or more; counting
// what was taken instead keeps the song in time with the device after any
// stall, and only the blocks it played before they could be refilled are
// lost.
#include "device.h"

extern "C" {

void PositionRestart(PositionTrack *track) {
  track->last_bytes = 0;
  track->partial_bytes = 0;
  track->taken_segments = 0;
  track->refilled_segments = 0;
}

void PositionUpdate(PositionTrack *track, uint32_t byte_count) {
  // Unsigned, so exact across the wrap. The count only falls when the
  // device was reset behind our back: that took nothing, and counting
  // goes on from where it now stands.
  const uint32_t step = byte_count - track->last_bytes;
  track->last_bytes = byte_count;
  if (step >= 0x80000000u) return;
  const uint32_t bytes = track->partial_bytes + step % SegmentBytes;
  track->taken_segments += step / SegmentBytes + bytes / SegmentBytes;
  track->partial_bytes = bytes % SegmentBytes;
}

uint8_t PositionTakeRefill(PositionTrack *track) {
  if (track->taken_segments == track->refilled_segments) return 0;
  track->refilled_segments++;
  return 1;
}

uint8_t PositionLook(PositionTrack *track, uint8_t answered, uint32_t byte_count) {
  // A failed look tells nothing, not even that nothing was taken: what the
  // device took meanwhile is owed at the next look that answers.
  if (!answered) return 0;
  PositionUpdate(track, byte_count);
  return PositionTakeRefill(track);
}

uint32_t PositionMilliseconds(const PositionTrack *track) {
  // 20 ms a segment; a byte is 1000 / 176400 ms.
  return track->taken_segments * 20 + track->partial_bytes * 5 / 882;
}

}  // extern "C"
