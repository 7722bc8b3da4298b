// How fast the player renders: seconds of audio per second of one core,
// the sound chip alone on a real tune's recorded register writes, and
// 6502 instructions per second. README.md beside this file says how to
// run and compare them.
//
//   build/bench/quavette_benchmark
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "psid_fixture.h"
#include "register_replay.h"
#include "sid/sid.h"

namespace {

// A busy tune: every frame all three voices get new pitches and pulse
// widths, voice 1 plays pulse, voice 2 sawtooth + triangle, voice 3 noise,
// all three go through the low- and band-pass filter at high resonance.
const uint8_t kBusyTune[] = {
    // init, $1000
    0xA9, 0xF0,        // LDA #$F0
    0x8D, 0x17, 0xD4,  // STA $D417   resonance 15, no voice filtered yet
    0xA9, 0x3F,        // LDA #$3F
    0x8D, 0x18, 0xD4,  // STA $D418   low + band pass, volume 15
    0xA9, 0x07,        // LDA #$07
    0x0D, 0x17, 0xD4,  // ORA $D417   (memory there is 0: A stays 7)
    0x09, 0xF0,        // ORA #$F0
    0x8D, 0x17, 0xD4,  // STA $D417   all three voices filtered
    0xA2, 0x00,        // LDX #0
    0xA9, 0x09,        // LDA #$09    attack 0, decay 9
    0x9D, 0x05, 0xD4,  // STA $D405,X
    0xA9, 0xA8,        // LDA #$A8    sustain 10, release 8
    0x9D, 0x06, 0xD4,  // STA $D406,X
    0x8A,              // TXA
    0x18,              // CLC
    0x69, 0x07,        // ADC #7
    0xAA,              // TAX
    0xE0, 0x15,        // CPX #21
    0xD0, 0xEB,        // BNE back to LDA #$09
    0xA9, 0x41,        // LDA #$41
    0x8D, 0x04, 0xD4,  // STA $D404   pulse, gate
    0xA9, 0x31,        // LDA #$31
    0x8D, 0x0B, 0xD4,  // STA $D40B   triangle + saw, gate
    0xA9, 0x81,        // LDA #$81
    0x8D, 0x12, 0xD4,  // STA $D412   noise, gate
    0x60,              // RTS
    // play, $1038
    0xEE, 0x00, 0x20,  // INC $2000   frame counter
    0xAD, 0x00, 0x20,  // LDA $2000
    0x8D, 0x01, 0xD4,  // STA $D401   voice 1 pitch
    0x0A,              // ASL A
    0x8D, 0x08, 0xD4,  // STA $D408   voice 2 pitch
    0x8D, 0x03, 0xD4,  // STA $D403   pulse width
    0x49, 0xFF,        // EOR #$FF
    0x8D, 0x0F, 0xD4,  // STA $D40F   voice 3 pitch
    0x8D, 0x16, 0xD4,  // STA $D416   cutoff
    0xA0, 0x40,        // LDY #64     some work, as real drivers do
    0x88,              // DEY
    0xD0, 0xFD,        // BNE -3
    0x60,              // RTS
};

void LoadBusyTune() {
  static const std::vector<uint8_t> image = [] {
    fixture::Psid tune;
    tune.init = 0x1000;
    tune.play = 0x1038;
    tune.data.assign(kBusyTune, kBusyTune + sizeof kBusyTune);
    return fixture::Build(tune);
  }();
  PlayerLoad(image.data(), (uint32_t)image.size());
}

// One second of output, 50 frame blocks, play routine included.
void BM_RenderSecond(benchmark::State &state) {
  LoadBusyTune();
  static int16_t samples[SampleRate];
  for (auto _ : state) {
    PlayerRender(samples, SampleRate);
    benchmark::DoNotOptimize(samples[0]);
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSecond)->Unit(benchmark::kMicrosecond);

// The sound chip alone: 44100 samples.
void BM_SidRenderSecond(benchmark::State &state) {
  LoadBusyTune();
  static int16_t samples[SampleRate];
  PlayerRender(samples, FrameSamples);
  for (auto _ : state) {
    SidRender(&sid_state, samples, SampleRate);
    benchmark::DoNotOptimize(samples[0]);
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SidRenderSecond)->Unit(benchmark::kMicrosecond);

// The sound chip alone on a real tune: 60 s of its recorded register
// writes replayed, frame by frame. The tune is a tracker tune that feeds
// the filter, from the shared corpus.
void BM_SidRenderReplayed(benchmark::State &state, const char *tune) {
  static replay::Recording r;
  if (r.frames.empty() &&
      !replay::Record(r, replay::ReadFile(std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/" + tune),
                      -1, 60 * 50)) {
    state.SkipWithError("the corpus tune is missing");
    return;
  }
  if (!replay::ReplayMatchesRecording(r)) {
    state.SkipWithError("the replay renders other samples than the recording");
    return;
  }
  static std::vector<int16_t> out(r.samples.size());
  for (auto _ : state) {
    replay::Replay(r, out.data());
    benchmark::DoNotOptimize(out[0]);
  }
  // Printed with an SI prefix: 7.4n is 7.4 ns per sample.
  state.counters["s_per_sample"] = benchmark::Counter(
      (double)out.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_SidRenderReplayed, Laxity_Mission_X, "sidm2conv/Laxity__Mission_X.sid")
    ->Unit(benchmark::kMillisecond);

// Three minutes of a real tune, rendered into a buffer (argument 0) or
// skipped by a seek (1), which runs the song on without keeping it. Both
// start from the song's load.
void BM_ThreeMinutes(benchmark::State &state) {
  static const std::vector<uint8_t> image =
      replay::ReadFile(std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/sidm2conv/Laxity__Mission_X.sid");
  if (image.empty()) {
    state.SkipWithError("the corpus tune is missing");
    return;
  }
  const uint32_t samples = 3 * 60 * SampleRate;
  static std::vector<int16_t> out(samples);
  for (auto _ : state) {
    PlayerLoad(image.data(), (uint32_t)image.size());
    if (state.range(0)) {
      PlayerSeek(samples);
    } else {
      PlayerRender(out.data(), samples);
    }
    benchmark::DoNotOptimize(PlayerPosition());
  }
}
BENCHMARK(BM_ThreeMinutes)->ArgName("seek")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An engine of the benchmark's own, with the corpus tune loaded.
QuavetteEngine *LoadedEngine(const std::vector<uint8_t> &image) {
  static std::vector<uint8_t> memory(QuavetteEngineSize() + 16);
  QuavetteEngine *e = QuavetteEngineInit(memory.data() + (16 - (uintptr_t)memory.data() % 16) % 16);
  QuavetteEngineLoad(e, image.data(), (uint32_t)image.size());
  return e;
}

const std::vector<uint8_t> &MissionX() {
  static const std::vector<uint8_t> image =
      replay::ReadFile(std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/sidm2conv/Laxity__Mission_X.sid");
  return image;
}

// Three minutes rendered with keyframes kept (argument 1, the default) or
// not (0): what keeping them costs a render.
void BM_ThreeMinutesKeyframes(benchmark::State &state) {
  if (MissionX().empty()) {
    state.SkipWithError("the corpus tune is missing");
    return;
  }
  const uint32_t samples = 3 * 60 * SampleRate;
  static std::vector<int16_t> out(samples);
  QuavetteEngine *e = LoadedEngine(MissionX());
  for (auto _ : state) {
    QuavetteEngineSetKeyframes(e, state.range(0) ? SampleRate : 0, 4 << 20);
    QuavetteEngineStartSong(e, 0);
    QuavetteEngineRender(e, out.data(), samples);
    benchmark::DoNotOptimize(out[samples - 1]);
  }
}
BENCHMARK(BM_ThreeMinutesKeyframes)->ArgName("keyframes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Seeks on a song of `minutes` (argument 0) played through once: to
// pseudo-random samples across it, each from wherever the last left the
// song, as a user drags a seek bar. The first pass (the song played
// through) is timed by BM_ThreeMinutes' seek case.
void BM_SeekPlayedThrough(benchmark::State &state) {
  if (MissionX().empty()) {
    state.SkipWithError("the corpus tune is missing");
    return;
  }
  const uint32_t samples = (uint32_t)state.range(0) * 60 * SampleRate;
  QuavetteEngine *e = LoadedEngine(MissionX());
  QuavetteEngineSetKeyframes(e, SampleRate, 4 << 20);
  QuavetteEngineSeek(e, samples);
  uint32_t at = 12345;
  for (auto _ : state) {
    at = (at * 1103515245u + 12345u) % samples;
    QuavetteEngineSeek(e, at);
    benchmark::DoNotOptimize(QuavetteEnginePosition(e));
  }
}
BENCHMARK(BM_SeekPlayedThrough)->ArgName("minutes")->Arg(3)->Arg(20)->Unit(benchmark::kMicrosecond);

// The mix alone (argument 0) against the mix and each voice's own output (1).
void BM_RenderVoices(benchmark::State &state) {
  if (MissionX().empty()) {
    state.SkipWithError("the corpus tune is missing");
    return;
  }
  const uint32_t samples = 60 * SampleRate;
  static std::vector<int16_t> mix(samples), v1(samples), v2(samples), v3(samples);
  int16_t *voices[3] = {v1.data(), v2.data(), v3.data()};
  QuavetteEngine *e = LoadedEngine(MissionX());
  for (auto _ : state) {
    QuavetteEngineStartSong(e, 0);
    if (state.range(0)) {
      QuavetteEngineRenderVoices(e, mix.data(), voices, samples);
    } else {
      QuavetteEngineRender(e, mix.data(), samples);
    }
    benchmark::DoNotOptimize(mix[samples - 1]);
  }
}
BENCHMARK(BM_RenderVoices)->ArgName("voices")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A minute of a real tune in 128-sample calls on an engine of its own, as
// the web player's worklet renders it (its Measure speed gives the same
// figure for the WebAssembly build in the browser).
void BM_RenderQuanta(benchmark::State &state, const char *tune) {
  static std::vector<uint8_t> memory;
  const std::vector<uint8_t> image = replay::ReadFile(std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/" + tune);
  if (image.empty()) {
    state.SkipWithError("the corpus tune is missing");
    return;
  }
  memory.resize(QuavetteEngineSize() + QuavetteEngineAlignment);
  void *aligned = memory.data() + (-(uintptr_t)memory.data() & (QuavetteEngineAlignment - 1));
  const uint32_t samples = 60 * SampleRate;
  int16_t quantum[128];
  for (auto _ : state) {
    QuavetteEngine *engine = QuavetteEngineInit(aligned);
    QuavetteEngineLoad(engine, image.data(), (uint32_t)image.size());
    for (uint32_t done = 0; done < samples; done += 128) QuavetteEngineRender(engine, quantum, 128);
    benchmark::DoNotOptimize(quantum[0]);
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_RenderQuanta, Galway_MicroProse_Soccer, "sidm2conv/Galway_Martin__MicroProse_Soccer_V1.sid")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderQuanta, Laxity_Mission_X, "sidm2conv/Laxity__Mission_X.sid")
    ->Unit(benchmark::kMillisecond);

// The 6502: a loop of loads, stores, arithmetic and branches, stepped
// directly so every instruction is counted. Argument 0 is the simple
// machine's CpuStep, 1 the compatible machine's, which hands documented
// opcodes to CpuStep.
void BM_CpuInstructions(benchmark::State &state) {
  const bool compatible = state.range(0) != 0;
  const uint8_t loop[] = {
      0xA2, 0x00,        // LDX #0
      0xBD, 0x00, 0x30,  // LDA $3000,X
      0x69, 0x01,        // ADC #1
      0x9D, 0x00, 0x30,  // STA $3000,X
      0xE8,              // INX
      0xD0, 0xF7,        // BNE -9
      0x4C, 0x00, 0x10,  // JMP $1000
  };
  ResetMachine(&test_engine);
  std::memcpy(machine_state.memory + 0x1000, loop, sizeof loop);
  machine_state.pc = 0x1000;
  const int64_t steps = 1000000;
  for (auto _ : state) {
    if (compatible) {
      for (int64_t i = 0; i < steps; i++) CpuStepCompatible(&machine_state);
    } else {
      for (int64_t i = 0; i < steps; i++) CpuStep(&machine_state);
    }
    benchmark::DoNotOptimize(machine_state.a);
  }
  state.counters["instructions_per_s"] =
      benchmark::Counter((double)(state.iterations() * steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuInstructions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
