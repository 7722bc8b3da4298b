// The FIR's phases, the board's low-pass coefficient and the output stage.
//
// The FIR is a Blackman-windowed sinc cut off at 20 kHz, as long as
// SidModelFirTaps steps (about 46 output samples): its stop band from
// about 22.6 kHz keeps what the steps carry above the output's Nyquist
// frequency out of the audible band. Phase p serves an output instant
// p / SidModelFirPhases of a step after the newest step; each phase's taps
// are rounded and then corrected to sum to exactly 1, so the chip's DC
// (the 6581's large one) passes without a ripple from phase to phase.
#include "model_output.h"
#include "model_fixed.h"

namespace {

const int64_t kPiQ28 = 843314857;  // pi x 2^28
const uint32_t kFirCutoffHz = 20000;

}  // namespace

extern "C" void SidModelMakeFir(SidModel *chip) {
  const int64_t clock = chip->clock_hz;
  const int64_t P = SidModelFirPhases, L = SidModelFirTaps;
  for (int64_t p = 0; p < P; p++) {
    int32_t sum = 0, centre = 0, centre_distance = 1 << 30;
    for (int64_t i = 0; i < L; i++) {
      // Distance from the output instant in 1/P steps; tap i holds the step L - 1 - i back.
      const int64_t M = (L - 1 - i - L / 2) * P + p;
      int64_t c;  // sin(2 pi fc t) / (pi t) x step length, Q14, t the distance in seconds
      if (M == 0) {
        c = (2 * (int64_t)kFirCutoffHz * SidModelStepCycles << 14) / clock;
      } else {
        const uint32_t turn = (uint32_t)((int64_t)kFirCutoffHz * SidModelStepCycles * M * ((int64_t)1 << 32) / (clock * P));
        c = (SidFixedSine(turn) * P * 4096) / (kPiQ28 * M);
      }
      const uint32_t window_turn = (uint32_t)(M * ((int64_t)1 << 32) / (L * P));
      const int64_t window = (SidFixedOne * 42 / 100) + (SidFixedCosine(window_turn) / 2) +
                             (SidFixedCosine(window_turn * 2) * 8 / 100);
      const int32_t tap = (int32_t)((c * window + (SidFixedOne >> 1)) >> 30);
      chip->fir[p][i] = (int16_t)tap;
      sum += tap;
      const int32_t distance = (int32_t)(M < 0 ? -M : M);
      if (distance < centre_distance) {
        centre_distance = distance;
        centre = (int32_t)i;
      }
    }
    chip->fir[p][centre] = (int16_t)(chip->fir[p][centre] + ((1 << SidModelFirShift) - sum));
  }
}

extern "C" int32_t SidModelBoardCoefficient(uint32_t clock_hz) {
  // 1 - exp(-2 pi fc / step rate), Q16.
  const int64_t x = SidFixedTwoPi * SidModelBoardLowpassHz * SidModelStepCycles / clock_hz;
  return (int32_t)((SidFixedOne - SidFixedExpNegative(x)) >> 14);
}

// AC coupling: y = x - average, the average following x with a time
// constant of 2^12 samples, 93 ms (the board's 10 uF into 10 kOhm: 0.1 s),
// a high-pass at 1.7 Hz.
extern "C" void SidModelOutputReset(SidModelOutput *stage) { stage->highpass_state = 0; }

extern "C" void SidModelOutputRun(SidModelOutput *stage, const int32_t *mixed, int16_t *out,
                                  uint32_t count) {
  int64_t average = stage->highpass_state;  // sample units x 2^16
  for (uint32_t i = 0; i < count; i++) {
    const int64_t x = (int64_t)mixed[i] * 65536;
    average += (x - average) >> 12;
    int64_t y = (x - average) >> 16;
    if (y > 32767) y = 32767;
    if (y < -32768) y = -32768;
    out[i] = (int16_t)y;
  }
  stage->highpass_state = average;
}
