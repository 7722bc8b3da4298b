// SidRender alone on register writes recorded from real tunes, and the
// whole engine (6502 included) on the same tunes: nanoseconds of processor
// time per sample, the median of several runs. A plain program, so that it also builds for
// Windows and runs under Wine.
//
//   quavette_sid_replay [-s SECONDS] [-r RUNS] [TUNE.sid[@SONG]...]
//
// Without tunes it takes the built-in tune's song 2 (a saw bass through a
// resonant low-pass) when the program carries it.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "register_replay.h"

#ifdef QUAVETTE_HAVE_BUILTIN_TUNE
extern "C" const unsigned char builtin_tune[];
extern "C" const unsigned int builtin_tune_size;
#endif

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double NanosecondsPerSample(F &&run, double samples, int runs) {
  std::vector<double> ns;
  for (int i = 0; i < runs; i++) {
    const std::clock_t start = std::clock();
    run();
    ns.push_back((double)(std::clock() - start) * 1e9 / CLOCKS_PER_SEC / samples);
  }
  return Median(ns);
}

void Measure(const std::string &name, const std::vector<uint8_t> &image, int song, uint32_t frames,
             int runs) {
  replay::Recording r;
  if (!replay::Record(r, image, song, frames)) {
    std::printf("%-40s cannot be loaded\n", name.c_str());
    return;
  }
  if (!replay::ReplayMatchesRecording(r)) {
    std::printf("%-40s replay differs from the recording\n", name.c_str());
    return;
  }
  std::vector<int16_t> out(r.samples.size());
  const double samples = (double)out.size();
  const double sid = NanosecondsPerSample([&] { replay::Replay(r, out.data()); }, samples, runs);
  const double whole = NanosecondsPerSample(
      [&] {
        PlayerLoad(image.data(), (uint32_t)image.size());
        if (song >= 0) PlayerStartSong((uint8_t)song);
        PlayerRender(out.data(), (uint32_t)out.size());
      },
      samples, runs);
  std::printf("%-40s SidRender %6.2f ns/sample   PlayerRender %6.2f ns/sample (%4.0fx real time)\n",
              name.c_str(), sid, whole, 1e9 / (whole * SampleRate));
}

}  // namespace

int main(int argc, char **argv) {
  uint32_t seconds = 60;
  int runs = 5;
  std::vector<std::string> tunes;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "-s") && i + 1 < argc) {
      seconds = (uint32_t)std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "-r") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      tunes.push_back(argv[i]);
    }
  }
  const uint32_t frames = seconds * SampleRate / FrameSamples;
  if (tunes.empty()) {
#ifdef QUAVETTE_HAVE_BUILTIN_TUNE
    const std::vector<uint8_t> image(builtin_tune, builtin_tune + builtin_tune_size);
    Measure("built-in tune, song 2", image, 1, frames, runs);
#else
    std::fprintf(stderr, "usage: quavette_sid_replay [-s SECONDS] [-r RUNS] TUNE.sid[@SONG]...\n");
    return 2;
#endif
  }
  for (const std::string &t : tunes) {
    const size_t at = t.rfind('@');
    const std::string path = at == std::string::npos ? t : t.substr(0, at);
    const int song = at == std::string::npos ? -1 : std::atoi(t.c_str() + at + 1) - 1;
    const size_t slash = path.find_last_of("/\\");
    Measure(slash == std::string::npos ? t : t.substr(slash + 1), replay::ReadFile(path), song,
            frames, runs);
  }
  return 0;
}
