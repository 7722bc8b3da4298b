// Shared steps of the Windows player tests: opening the fixtures, looking
// into the ring, and the expectations on captured audio.
#ifndef QUAVETTE_TESTS_WINDOWS_PLAYER_HARNESS_H
#define QUAVETTE_TESTS_WINDOWS_PLAYER_HARNESS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_capture.h"
#include "device.h"

// Seconds of audio a case waits for, in frames.
inline size_t Seconds(double s) { return (size_t)(s * FramesPerSecond); }

void OpenImage(const std::vector<uint8_t> &image, bool use_default_song, uint8_t song);

// The ring as it is now, as frames.
Frames RingNow();

// Waits until the audio thread has filled and submitted its first ring.
bool WaitForOutputStarted();

// The first 16 blocks of the render, the ring's content after a stop.
::testing::AssertionResult RingHoldsSongStart(const Frames &render);

// What the capture holds where it leaves the render, for failure messages.
std::string DescribeDifference(const Frames &capture, size_t at, const Frames &render,
                               size_t render_at);

// The capture from frame `from` on is device silence, then the render from
// its first frame for at least min_frames, in order, with nothing but
// device silence in between. Gives where it ended.
::testing::AssertionResult CaptureHasSongFrom(size_t from, const Frames &render, size_t min_frames,
                                              size_t *end = nullptr);

// A file beside the test program, and a program there run to its end with
// the given arguments (quoted): its exit code, or failure when it could not
// start or ran for two minutes.
std::string SiblingFile(const char *name);
::testing::AssertionResult RunSiblingProgram(const char *name, const std::string &arguments,
                                             DWORD *exit_code);

// Ends the player after each case, whatever the case left behind.
class PlayerTest : public ::testing::Test {
 protected:
  void TearDown() override { PlayerClose(); }
};

#endif
