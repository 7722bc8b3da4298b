// The accurate chip's output for a few bright patches, with the step size
// it was built with, as raw 16-bit samples, and its render time: what
// bench/sid_model_steps.py compares across step sizes.
//   quavette_sid_model_steps_N OUT_DIR
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "sid/model.h"

namespace {

// The register and value pairs go to a freshly reset chip in list order; the name becomes the
// output file's base name.
struct Patch {
  const char *name;
  std::vector<std::pair<uint8_t, uint8_t>> writes;
};

// Each list writes its gate bit (the 1 in 0x21, 0x41 or 0x23) last, so the note starts with pitch
// and envelope already set. In sync-saw, voice 2 sounds while ungated voice 1 only supplies the
// sync.
std::vector<Patch> Patches() {
  return {
      {"saw-3.5k", {{0x18, 0x0F}, {0x00, 0x00}, {0x01, 0xE0}, {0x06, 0xF0}, {0x04, 0x21}}},
      {"pulse-2k", {{0x18, 0x0F}, {0x00, 0x00}, {0x01, 0x80}, {0x03, 0x04}, {0x06, 0xF0}, {0x04, 0x41}}},
      {"sync-saw",
       {{0x18, 0x0F}, {0x00, 0x00}, {0x01, 0x10}, {0x07, 0x23}, {0x08, 0x51}, {0x0D, 0xF0},
        {0x0B, 0x23}}},
      {"filtered-saw",
       {{0x15, 0x00}, {0x16, 0xC0}, {0x17, 0x81}, {0x18, 0x1F}, {0x00, 0x00}, {0x01, 0x30},
        {0x06, 0xF0}, {0x04, 0x21}}},
  };
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const uint32_t samples = 2 * SidModelSampleRate;
  static SidModel chip;
  double seconds = 0;
  for (const Patch &patch : Patches()) {
    // One chip serves every patch, so this reset keeps the previous patch's sound out of the next.
    SidModelReset(&chip, SidModel6581, SidModelPalClock);
    for (const auto &w : patch.writes) SidModelWrite(&chip, w.first, w.second);
    std::vector<int32_t> mixed(samples, 0);
    std::vector<int16_t> out(samples);
    const auto start = std::chrono::steady_clock::now();
    SidModelRender(&chip, mixed.data(), samples);
    // Only the chip's render is timed; the output stage and file writing stay outside.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SidModelOutput stage;
    SidModelOutputReset(&stage);
    SidModelOutputRun(&stage, mixed.data(), out.data(), samples);
    const std::string path = std::string(argv[1]) + "/" + patch.name + ".raw";
    FILE *f = std::fopen(path.c_str(), "wb");
    // fopen creates no directories, so OUT_DIR must already exist.
    if (!f) return 1;
    std::fwrite(out.data(), 2, out.size(), f);
    std::fclose(f);
  }
  // Four patches of two seconds make 8 s of sound: 0.4 s of rendering prints 50 ms.
  std::printf("step %d cycles: %.3f ms per second of sound\n", SidModelStepCycles,
              1000 * seconds / (2.0 * Patches().size()));
  return 0;
}
