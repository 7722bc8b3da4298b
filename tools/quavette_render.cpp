// quavette-render: renders what the player would play into WAV files, one
// per tune and song asked for, as many at once as asked.
//
// The same steps as the player: reset, load (with play-address discovery),
// init with the song, then the song's samples from the engine, from -b on
// for the render's length. Each output is rendered from a fresh load, so
// it is the same whether rendered alone, after others or beside them.
#include <cstdio>
#include <string>

#include "owned_engine.h"
#include "interrupt.h"
#include "render_options.h"
#include "render_output.h"
#include "render_plan.h"
#include "report.h"
#include "song_lengths.h"
#include "tune_info_text.h"
#include "worker_pool.h"

namespace {

int Fail(const std::string &message) {
  std::fprintf(stderr, "%s\n", RefusalText(message).c_str());
  return 1;
}

int PrintInfo(const RenderOptions &options, const SongLengths &db) {
  std::vector<std::string> paths = options.inputs;
  if (paths.empty()) paths.push_back("");
  int status = 0;
  for (size_t i = 0; i < paths.size(); i++) {
    Tune tune;
    std::string error;
    if (!LoadJobTune(paths[i], TuneUse::Show, tune, error)) {
      status = Fail(error);
      continue;
    }
    if (paths.size() > 1) std::printf("%s%s:\n", i ? "\n" : "", tune.name.c_str());
    const uint8_t machine = options.machine;
    std::fputs(TuneInfoText(tune, db, machine, options.chip_setting()).c_str(), stdout);
    // What init alone shows: the start song, the timing, init's own opcodes and bound.
    if (IsRsid(tune.header)) continue;
    Engine engine;
    ApplyMachineOptions(engine.get(), options);
    QuavetteEngineLoad(engine.get(), tune.image.data(), (uint32_t)tune.image.size());
    for (const std::string &line : SongWarnings(engine.get(), tune.name)) std::fprintf(stderr, "%s\n", line.c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  RenderOptions options;
  std::string error, warning;
  switch (ParseToolOptions(Tool::Render, argc, argv, options, error)) {
    case OptionsOutcome::Done: return 0;
    case OptionsOutcome::Failed: return Fail(error);
    case OptionsOutcome::Run: break;
  }
  // -t 0 is "no end" in both tools; the player plays on, a WAV file cannot.
  if (options.has_length && options.length == 0 && !options.info) {
    return Fail("-t 0 means no end, and a WAV file needs one: give a length, or leave -t out for the song's own");
  }
  SongLengths db;
  if (!LoadToolSongLengths(options.songlengths, db, error, warning)) return Fail(error);
  if (!warning.empty()) std::fprintf(stderr, "%s\n", WarningText(warning).c_str());
  if (options.info) return PrintInfo(options, db);

  InstallInterruptHandlers();
  RenderPlan plan;
  if (!BuildRenderPlan(options, db, plan, error)) return Fail(error);
  TerminalReport report(plan.jobs);
  for (const std::string &refusal : plan.refusals) Refuse(report, refusal);
  const size_t written = RenderAll(plan, options, report);
  if (plan.jobs.size() + plan.refusals.size() > 1) report.Line(report.FinalLine(plan.refusals.size()));
  return written == plan.jobs.size() && plan.refusals.empty() ? 0 : 1;
}
