// A song whose play routine never returns costs the instruction bound on
// every call: a full core for silence. The tools render through a
// StuckWatch, which ends the song once the bound has cut off the play
// routine in kStuckFrames frames in a row.
#ifndef QUAVETTE_TOOLS_COMMON_STUCK_WATCH_H
#define QUAVETTE_TOOLS_COMMON_STUCK_WATCH_H

#include <cstdint>
#include <string>

#include "quavette.h"

const uint32_t kStuckFrames = 50;

class StuckWatch {
 public:
  // Renders the engine's next count samples into samples, a frame's piece
  // at a time; fewer (the number is returned) once the song is stuck.
  uint32_t Render(QuavetteEngine *engine, int16_t *samples, uint32_t count);
  bool Stuck() const { return run_ >= kStuckFrames; }
  // The song started again or moved: the run counts from here.
  void Reset() { run_ = 0; }

 private:
  uint32_t run_ = 0;  // frames in a row with a call cut off
};

// What the tools say when the engine's song ends so, at `at` samples.
std::string StuckLine(const QuavetteEngine *engine, uint32_t at);

#endif
