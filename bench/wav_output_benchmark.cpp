// How fast the renderer packs a second of samples into WAV bytes, to set
// beside the rendering benchmark: the output path must stay a small part
// of a render's time however fast rendering becomes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "wav_file.h"

namespace {

template <void (*Append)(std::vector<uint8_t> &, const int16_t *, uint32_t)>
void BM_WavPackSecond(benchmark::State &state) {
  std::vector<int16_t> samples(44100);
  for (size_t i = 0; i < samples.size(); i++) samples[i] = (int16_t)(i * 7919);
  std::vector<uint8_t> bytes;
  bytes.reserve(samples.size() * 4);
  for (auto _ : state) {
    bytes.clear();
    Append(bytes, samples.data(), (uint32_t)samples.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_TEMPLATE(BM_WavPackSecond, AppendStereoSamples)->Name("BM_WavStereoSecond")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_WavPackSecond, AppendMonoSamples)->Name("BM_WavMonoSecond")->Unit(benchmark::kMicrosecond);

}  // namespace
