// What the tests hear: the device's output as captured to a file, the
// native renders it must equal, and the comparison between the two.
//
// A frame is one stereo sample pair, left in the low half. Silence is a
// zero frame; the device adds silence of its own at start-up and while it
// is paused, never anything else.
#ifndef QUAVETTE_TESTS_WINDOWS_AUDIO_CAPTURE_H
#define QUAVETTE_TESTS_WINDOWS_AUDIO_CAPTURE_H

#include <stddef.h>
#include <stdint.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

typedef std::vector<uint32_t> Frames;

enum { FramesPerSecond = 44100, BlockFrames = 882, RingFrames = 16 * 882 };

// Interleaved 16-bit little-endian stereo, after skip_bytes of header.
Frames ReadFrames(const std::string &path, size_t skip_bytes);
Frames ReadCapture();                        // the file the device writes to
size_t CaptureFrameCount();
Frames ReadRender(const std::string &name);  // a native render from the test data folder
std::vector<uint8_t> ReadTestFile(const std::string &name);
std::string TestDataPath(const std::string &name);

// Where the render lines up in the capture, found by the render's first
// non-silent block at or after capture frame from.
struct Alignment {
  bool found;
  size_t capture_at;   // capture frame that equals render frame render_at
  size_t render_at;    // the render's first non-silent frame
};
Alignment AlignRender(const Frames &capture, size_t from, const Frames &render);

// Compares forward from an alignment. With allow_silence, zero frames that
// the device put in between are passed over. With allow_stale, a frame
// equal to the render's one ring earlier (what a segment holds until it is
// refilled) is counted and taken in step with the render, as the device
// took it. Any other difference ends it.
struct FollowResult {
  size_t matched;      // render frames matched from render_at on, stale ones included
  size_t capture_end;  // capture frame where the comparison ended
  size_t silences;     // runs of device silence passed over
  size_t stale;        // frames played from the ring before their refill
  size_t since_stale;  // render frames matched in time after the last stale one
};
FollowResult FollowRender(const Frames &capture, const Alignment &at, const Frames &render,
                          bool allow_silence, bool allow_stale = false);

bool AllSilent(const Frames &capture, size_t from, size_t to);

// Polls every poll_ms until the condition holds; false after timeout_ms.
// Time-outs are for hangs only: they are far above what any machine needs.
bool WaitUntil(const std::function<bool()> &condition, unsigned timeout_ms = 60000,
               unsigned poll_ms = 10);
::testing::AssertionResult WaitForCaptureFrames(size_t frames);

#endif
