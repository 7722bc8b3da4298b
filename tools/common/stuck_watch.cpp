#include "stuck_watch.h"

#include "tune_time.h"

namespace {

uint32_t CutOff(const QuavetteEngine *engine) {
  QuavetteWarnings warnings;
  QuavetteEngineWarnings(engine, &warnings);
  return warnings.calls_cut_off;
}

}  // namespace

uint32_t StuckWatch::Render(QuavetteEngine *engine, int16_t *samples, uint32_t count) {
  uint32_t done = 0;
  while (done < count && !Stuck()) {
    // Up to the next frame's start, where the next play call is made.
    const uint32_t position = QuavetteEnginePosition(engine);
    const uint32_t into_frame = position % QuavetteFrameSamples;
    uint32_t take = QuavetteFrameSamples - into_frame;
    if (take > count - done) take = count - done;
    const uint32_t before = CutOff(engine);
    QuavetteEngineRender(engine, samples + done, take);
    if (CutOff(engine) > before) {
      run_++;
    } else if (into_frame == 0) {
      run_ = 0;  // the frame's call returned
    }
    done += take;
  }
  return done;
}

std::string StuckLine(const QuavetteEngine *engine, uint32_t at) {
  QuavetteWarnings warnings;
  QuavetteEngineWarnings(engine, &warnings);
  std::string line = "the play routine ran into the instruction bound on " + std::to_string(kStuckFrames) +
                     " calls in a row, so the song ends at " + FormatTuneTimeExact(at);
  // Undocumented opcodes run as no-ops (the simple machine) are what most
  // often sends a routine astray.
  if (warnings.undocumented_run) line += " (--compatible may let it return)";
  return line;
}
