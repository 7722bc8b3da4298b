// Engines on threads of their own, for ThreadSanitizer: every tune given
// renders on a thread, two engines each, all at once, and each result must
// be what the same tune renders alone afterwards. A data race between
// engines, or any state they share, shows as a sanitizer report or a
// difference.
//   engines_on_threads TUNE.sid...
#include <cstdio>
#include <new>
#include <thread>
#include <vector>

#include "quavette.h"

namespace {

std::vector<uint8_t> ReadFile(const char *path) {
  std::vector<uint8_t> bytes;
  if (FILE *f = std::fopen(path, "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
    std::fclose(f);
  }
  return bytes;
}

std::vector<int16_t> Render(const std::vector<uint8_t> &image, uint8_t machine) {
  void *memory = operator new(QuavetteEngineSize(), std::align_val_t(QuavetteEngineAlignment));
  QuavetteEngine *e = QuavetteEngineInit(memory);
  QuavetteEngineSetMachine(e, machine);
  std::vector<int16_t> out(5 * QuavetteSampleRate);
  if (QuavetteEngineLoad(e, image.data(), (uint32_t)image.size())) {
    QuavetteEngineRender(e, out.data(), (uint32_t)out.size() / 2);
    QuavetteEngineSeek(e, QuavetteSampleRate);  // back, through a keyframe
    QuavetteEngineSeek(e, (uint32_t)out.size() / 2);
    QuavetteEngineRender(e, out.data() + out.size() / 2, (uint32_t)out.size() / 2);
  }
  operator delete(memory, std::align_val_t(QuavetteEngineAlignment));
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::vector<uint8_t>> tunes;
  for (int i = 1; i < argc; i++) tunes.push_back(ReadFile(argv[i]));
  const size_t n = tunes.size() * 2;
  std::vector<std::vector<int16_t>> out(n);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < n; i++) {
    threads.emplace_back([&, i] { out[i] = Render(tunes[i / 2], (uint8_t)(i % 2)); });
  }
  for (std::thread &t : threads) t.join();
  int failed = 0;
  for (size_t i = 0; i < n; i++) {
    if (out[i] != Render(tunes[i / 2], (uint8_t)(i % 2))) {
      std::fprintf(stderr, "%s, machine %zu: differs from its render alone\n", argv[1 + i / 2], i % 2);
      failed = 1;
    }
  }
  std::printf("%zu engines on %zu threads: %s\n", n, n, failed ? "FAILED" : "each as alone");
  return failed;
}
