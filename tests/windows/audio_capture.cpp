/*
 * Loads recorded and rendered audio as 32-bit frames and compares the two exactly, frame by frame.
 * ReadCapture and ReadRender supply the data, AlignRender finds where the render begins in the
 * capture, and FollowRender takes that Alignment and walks both until they part. The waiting
 * helpers poll the capture's size while it grows. Nothing is cached: paths come from environment
 * variables and files are read afresh on each call.
 */
#include "audio_capture.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::string Environment(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string TestDataPath(const std::string &name) {
  return Environment("QUAVETTE_TEST_DATA") + "\\" + name;
}

std::vector<uint8_t> ReadTestFile(const std::string &name) {
  std::ifstream in(TestDataPath(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Frames are little-endian, so bytes 34 12 78 56 become 0x56781234. An incomplete frame at the end
// is dropped, and a file that cannot be opened gives no frames.
Frames ReadFrames(const std::string &path, size_t skip_bytes) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Frames frames;
  if (bytes.size() <= skip_bytes) return frames;
  const size_t count = (bytes.size() - skip_bytes) / 4;
  frames.resize(count);
  const uint8_t *b = bytes.data() + skip_bytes;
  for (size_t i = 0; i < count; i++) {
    frames[i] = (uint32_t)b[4 * i] | (uint32_t)b[4 * i + 1] << 8 | (uint32_t)b[4 * i + 2] << 16 |
                (uint32_t)b[4 * i + 3] << 24;
  }
  return frames;
}

Frames ReadCapture() { return ReadFrames(Environment("QUAVETTE_CAPTURE"), 0); }

size_t CaptureFrameCount() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(Environment("QUAVETTE_CAPTURE").c_str(), GetFileExInfoStandard, &data)) {
    return 0;
  }
  return (size_t)data.nFileSizeLow / 4;
}

Frames ReadRender(const std::string &name) { return ReadFrames(TestDataPath(name), 44); }

Alignment AlignRender(const Frames &capture, size_t from, const Frames &render) {
  Alignment a = {false, 0, 0};
  size_t k = 0;
  while (k < render.size() && render[k] == 0) k++;
  if (k == render.size()) return a;
  size_t width = render.size() - k;
  if (width > BlockFrames) width = BlockFrames;
  for (size_t j = from; j + width <= capture.size(); j++) {
    size_t i = 0;
    while (i < width && capture[j + i] == render[k + i]) i++;
    if (i == width) {
      a.found = true;
      a.capture_at = j;
      a.render_at = k;
      return a;
    }
  }
  return a;
}

FollowResult FollowRender(const Frames &capture, const Alignment &at, const Frames &render,
                          bool allow_silence, bool allow_stale) {
  FollowResult r = {0, at.capture_at, 0, 0, 0};
  if (!at.found) return r;
  size_t c = at.capture_at;
  size_t e = at.render_at;
  bool in_silence = false;
  while (c < capture.size() && e < render.size()) {
    if (capture[c] == render[e]) {
      c++;
      e++;
      r.since_stale++;
      in_silence = false;
    } else if (allow_stale && e >= RingFrames && capture[c] == render[e - RingFrames]) {
      c++;
      e++;
      r.stale++;
      r.since_stale = 0;
      in_silence = false;
    } else if (allow_silence && capture[c] == 0) {
      if (!in_silence) r.silences++;
      in_silence = true;
      c++;
    } else {
      break;
    }
  }
  r.matched = e - at.render_at;
  r.capture_end = c;
  return r;
}

bool AllSilent(const Frames &capture, size_t from, size_t to) {
  for (size_t i = from; i < to && i < capture.size(); i++) {
    if (capture[i] != 0) return false;
  }
  return true;
}

bool WaitUntil(const std::function<bool()> &condition, unsigned timeout_ms, unsigned poll_ms) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(poll_ms);
  }
  return true;
}

::testing::AssertionResult WaitForCaptureFrames(size_t frames) {
  if (WaitUntil([frames] { return CaptureFrameCount() >= frames; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the capture stays at " << CaptureFrameCount()
                                       << " frames, short of " << frames;
}
