/*
 * Gives the player tests two ways to judge sound: the ring in memory, compared frame by frame with
 * a render, and the captured output, which is aligned with the render and then followed until the
 * two part. Both work on frames packed into 32 bits, so one comparison covers both channels. When
 * a capture check fails, the place where it parted is searched for in the render, so that the
 * message names the kind of slip. Separate helpers run a program that lies beside the test
 * executable.
 */
#include "player_harness.h"

void OpenImage(const std::vector<uint8_t> &image, bool use_default_song, uint8_t song) {
  PlayerOpen(image.data(), (uint32_t)image.size(), 1, use_default_song ? 1 : 0, song);
}

// Packs each sample pair into one word, the first sample in the low half. The cast to uint16_t
// stops sign extension from spilling into the other half: samples -1 and 1 give 0x0001FFFF. No
// lock is taken, so a caller who needs one consistent moment must keep the audio thread from
// writing.
Frames RingNow() {
  Frames frames(RingFrames);
  for (size_t i = 0; i < frames.size(); i++) {
    frames[i] = (uint32_t)(uint16_t)player_state.ring[2 * i] |
                (uint32_t)(uint16_t)player_state.ring[2 * i + 1] << 16;
  }
  return frames;
}

bool WaitForOutputStarted() {
  // The audio thread sets this flag, so the volatile read makes each poll fetch it again.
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

std::string DescribeDifference(const Frames &capture, size_t at, const Frames &render,
                               size_t render_at) {
  // Half a block must agree, so a chance match of a few frames does not count; running off either
  // end is no match.
  const auto same = [&](size_t from) {
    for (size_t i = 0; i < BlockFrames / 2; i++) {
      if (at + i >= capture.size() || from + i >= render.size() ||
          capture[at + i] != render[from + i]) {
        return false;
      }
    }
    return true;
  };
  if (at >= capture.size()) return "the capture ends there";
  if (capture[at] == 0) return "silence where the song goes on";
  // A segment whose refill came late plays the block of one ring earlier.
  if (render_at >= RingFrames && same(render_at - RingFrames)) {
    return "the song from one ring earlier: a segment was not refilled in time";
  }
  // Searches outwards in half-block steps, nearest first and later before earlier, to just under
  // four rings. One skipped block is thus found on the second step. Testing skip <= render_at
  // keeps the unsigned subtraction from wrapping.
  for (size_t skip = BlockFrames / 2; skip < 4 * RingFrames; skip += BlockFrames / 2) {
    if (same(render_at + skip)) return "the song " + std::to_string(skip) + " frames later";
    if (skip <= render_at && same(render_at - skip)) {
      return "the song " + std::to_string(skip) + " frames earlier";
    }
  }
  return "sound that is not in the render nearby";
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
  // Silence the device adds when its own threads fall behind is passed
  // over; a skipped, repeated or stale segment still ends the comparison.
  const FollowResult run = FollowRender(capture, at, render, true);
  // Set before the length check, so the caller learns where the match ended even if it was too
  // short; the earlier failures leave it untouched.
  if (end) *end = run.capture_end;
  if (run.matched < min_frames) {
    return ::testing::AssertionFailure()
           << "the capture follows the render for " << run.matched << " frames only (wanted "
           << min_frames << "), from capture frame " << at.capture_at << "; it differs at "
           << run.capture_end << " of " << capture.size() << " after " << run.silences
           << " stretches of device silence: "
           << DescribeDifference(capture, run.capture_end, render, at.render_at + run.matched);
  }
  return ::testing::AssertionSuccess();
}

std::string SiblingFile(const char *name) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, length);
  // Keeps the trailing backslash, so the name can be appended directly.
  return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

::testing::AssertionResult RunSiblingProgram(const char *name, const std::string &arguments,
                                             DWORD *exit_code) {
  // The quotes keep a folder with spaces in one piece, since CreateProcessA gets no separate
  // application name and takes the program from this line.
  std::string command = "\"" + SiblingFile(name) + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return ::testing::AssertionFailure() << "cannot start " << command;
  }
  const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
  *exit_code = 1;
  // After a time-out this yields STILL_ACTIVE, so the wait's result, not the code, decides whether
  // the program ended.
  GetExitCodeProcess(process.hProcess, exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) return ::testing::AssertionFailure() << command << " did not end";
  return ::testing::AssertionSuccess();
}
