#include "render_output.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "header_text.h"
#include "interrupt.h"
#include "output_file.h"
#include "owned_engine.h"
#include "quavette.h"
#include "tune_time.h"
#include "report.h"
#include "stems.h"
#include "stuck_watch.h"
#include "warning_lines.h"
#include "wav_file.h"
#include "write_trace.h"

namespace {

// Samples rendered and written per step: one second, so the file is
// written in large pieces and an interrupt is seen within a few
// milliseconds of rendering.
const uint32_t kBlockSamples = QuavetteSampleRate;

// Starts the job's song and runs it on to the output's first sample, a
// second at a time so an interrupt is not kept waiting by a long -b. The
// trace starts with the init of the song rendered.
bool StartAtBegin(QuavetteEngine *engine, const OutputJob &job, const Tune &tune, WriteTrace &trace) {
  if (job.song < 0) trace.Start(engine);
  QuavetteEngineLoad(engine, tune.image.data(), (uint32_t)tune.image.size());
  if (job.song >= 0) {
    trace.Start(engine);
    QuavetteEngineStartSong(engine, (uint8_t)job.song);
  }
  while (QuavetteEnginePosition(engine) < job.begin) {
    if (InterruptRequested()) return false;
    const uint64_t position = QuavetteEnginePosition(engine);
    const uint64_t step = job.begin - position < kBlockSamples ? job.begin : position + kBlockSamples;
    QuavetteEngineSeek(engine, (uint32_t)step);
  }
  return true;
}

std::string SummaryLine(const TuneInfo &tune_info, const OutputJob &job, uint64_t samples, double seconds) {
  char text[160];
  std::snprintf(text, sizeof text, ", song %u/%u, %s", job.song_number, job.song_count,
                FormatTuneTimeExact(samples).c_str());
  std::string line = HeaderTextUtf8(tune_info.name) + " - " + HeaderTextUtf8(tune_info.author) + text;
  if (job.begin) line += " from " + FormatTuneTimeExact(job.begin);
  std::snprintf(text, sizeof text, " rendered in %.2f s", seconds);
  line += text;
  if (job.path != "-") line += " -> " + job.path;
  return line;
}

// The block faded and packed for the output's format.
void Pack(std::vector<uint8_t> &bytes, int16_t *block, uint32_t take, uint64_t position, const OutputJob &job,
          const RenderOptions &options) {
  ApplyFade(block, take, position, job.end, job.fade);
  bytes.clear();
  if (options.mono) {
    AppendMonoSamples(bytes, block, take);
  } else {
    AppendStereoSamples(bytes, block, take);
  }
}

// Renders and writes the span, and each stem's beside it; false when a
// write fails or an interrupt comes.
bool WriteSamples(QuavetteEngine *engine, const OutputJob &job, const RenderOptions &options, size_t index,
                  OutputFile &out, Stems &stems, Report &report, uint64_t &written) {
  const uint64_t total = job.end - job.begin;
  StuckWatch watch;
  std::vector<int16_t> block(kBlockSamples);
  std::vector<uint8_t> bytes = WavHeader((uint32_t)total, options.mono ? 1 : 2);
  bytes.reserve((size_t)kBlockSamples * 4);
  if (!out.Write(bytes)) return false;
  for (size_t v = 0; v < stems.Count(); v++) {
    if (!stems.FileOf(v).Write(bytes)) return false;
  }
  uint64_t done = 0;
  while (done < total) {
    if (InterruptRequested()) return false;
    const uint32_t want = (uint32_t)(total - done < kBlockSamples ? total - done : kBlockSamples);
    const uint32_t take = watch.Render(engine, block.data(), want);
    Pack(bytes, block.data(), take, job.begin + done, job, options);
    if (!out.Write(bytes)) return false;
    for (size_t v = 0; v < stems.Count(); v++) {
      QuavetteEngineRender(stems.EngineOf(v), block.data(), take);
      Pack(bytes, block.data(), take, job.begin + done, job, options);
      if (!stems.FileOf(v).Write(bytes)) return false;
    }
    done += take;
    report.Progress(index, done, total);
    if (watch.Stuck()) break;
  }
  written = done;
  if (done == total) return true;
  // The song ended early: the file's header says so, or, where the output
  // cannot be rewritten, the rest is silence, which costs nothing to make.
  Warn(report, job.tune_name + ": " + StuckLine(engine, (uint32_t)(job.begin + done)));
  bool rewritten = out.Rewrite(WavHeader((uint32_t)done, options.mono ? 1 : 2));
  for (size_t v = 0; rewritten && v < stems.Count(); v++) {
    rewritten = stems.FileOf(v).Rewrite(WavHeader((uint32_t)done, options.mono ? 1 : 2));
  }
  if (rewritten) return true;
  bytes.assign((size_t)kBlockSamples * (options.mono ? 2 : 4), 0);
  for (uint64_t left = total - done; left;) {
    const uint64_t take = left < kBlockSamples ? left : kBlockSamples;
    bytes.resize((size_t)take * (options.mono ? 2 : 4));
    if (!out.Write(bytes)) return false;
    for (size_t v = 0; v < stems.Count(); v++) {
      if (!stems.FileOf(v).Write(bytes)) return false;
    }
    left -= take;
  }
  written = total;
  return true;
}

}  // namespace

std::vector<std::string> SongWarnings(const QuavetteEngine *engine, const std::string &tune_name) {
  QuavetteWarnings warnings;
  QuavetteEngineWarnings(engine, &warnings);
  std::vector<std::string> lines;
  for (const std::string &line : WarningLines(warnings)) lines.push_back(WarningText(tune_name + ": " + line));
  return lines;
}

void ApplyFade(int16_t *samples, uint32_t count, uint64_t position, uint64_t end, uint64_t fade) {
  if (fade == 0) return;
  const uint64_t fade_start = end > fade ? end - fade : 0;
  for (uint32_t i = 0; i < count; i++) {
    const uint64_t p = position + i;
    if (p < fade_start) continue;
    // (end - p) <= fade < 2^33, so the product stays far inside 64 bits.
    samples[i] = (int16_t)((int64_t)samples[i] * (int64_t)(end - p) / (int64_t)fade);
  }
}

bool RenderOutput(const OutputJob &job, const RenderOptions &options, size_t index, Report &report) {
  const auto started = std::chrono::steady_clock::now();
  Tune tune;
  std::string error;
  if (!LoadJobTune(job.tune_path, TuneUse::Play, tune, error)) {
    Refuse(report, error);
    return false;
  }
  Engine engine;
  ApplyMachineOptions(engine.get(), options);
  WriteTrace trace;
  if (!trace.Open(options.writes, error)) {
    Refuse(report, error);
    return false;
  }
  if (!StartAtBegin(engine.get(), job, tune, trace)) return false;
  OutputFile out;
  if (!out.Open(job.path, error)) {
    Refuse(report, error);
    return false;
  }
  // Each stem's engine plays the same song from the same start, with the
  // other voices muted.
  Stems stems;
  if (options.stems && job.path == "-") {
    Refuse(report, "--stems writes its files beside the output, so it needs a file, not standard output");
    return false;
  }
  if (options.stems) {
    if (!stems.Open(job.path, 3, error)) {
      Refuse(report, error);
      return false;
    }
    WriteTrace none;
    for (size_t v = 0; v < stems.Count(); v++) {
      QuavetteEngine *stem = stems.EngineOf(v);
      ApplyMachineOptions(stem, options);
      QuavetteEngineMuteVoices(stem, Stems::SoloMask(v));
      if (!StartAtBegin(stem, job, tune, none)) return false;
    }
  }
  uint64_t written = 0;
  if (!WriteSamples(engine.get(), job, options, index, out, stems, report, written)) {
    out.Abandon();
    stems.Abandon();
    if (!InterruptRequested()) Refuse(report, out.WriteError());
    return false;
  }
  if (!out.Commit(error) || !stems.Commit(error) || !trace.Commit(error)) {
    Refuse(report, error);
    return false;
  }
  for (const std::string &line : SongWarnings(engine.get(), job.tune_name)) report.Line(line);
  report.Progress(index, written, written);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  report.Line(SummaryLine(*QuavetteEngineTuneInfo(engine.get()), job, written, seconds));
  return true;
}
