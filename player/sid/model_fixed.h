// Fixed-point functions for making the accurate chip's tables at reset:
// results in Q30, angles as fractions of a full turn in 32 bits.
#ifndef QUAVETTE_SID_MODEL_FIXED_H
#define QUAVETTE_SID_MODEL_FIXED_H

#include <stdint.h>

enum : int64_t {
  SidFixedOne = (int64_t)1 << 30,
  SidFixedTwoPi = 6746518852LL  // 2 pi x 2^30
};

// sin(2 pi turn / 2^32) in Q30; the Taylor series to x^15 on a quarter
// turn is within 2^-30 of the sine.
static inline int64_t SidFixedSine(uint32_t turn) {
  // Fold into [-1/4, 1/4] of a turn: sin(1/2 - t) = sin(t).
  int32_t t = (int32_t)turn;
  if (t > 0x40000000) t = (int32_t)(0x80000000u - (uint32_t)t);
  else if (t < -0x40000000) t = (int32_t)(0x80000000u - (uint32_t)t);
  const int64_t x = ((int64_t)t * SidFixedTwoPi) >> 32;  // radians, Q30
  const int64_t x2 = (x * x) >> 30;
  int64_t term = x, sum = x;
  for (int64_t n = 2; n <= 14; n += 2) {
    term = -((term * x2) >> 30) / (n * (n + 1));
    sum += term;
  }
  return sum;
}

static inline int64_t SidFixedCosine(uint32_t turn) { return SidFixedSine(turn + 0x40000000u); }

// exp(-x) for x in Q30 from 0 to 4, in Q30: the series for exp(-x/4), squared twice.
static inline int64_t SidFixedExpNegative(int64_t x) {
  const int64_t y = x / 4;
  int64_t term = SidFixedOne, sum = SidFixedOne;
  for (int64_t n = 1; n <= 12; n++) {
    term = -((term * y) >> 30) / n;
    sum += term;
  }
  sum = (sum * sum) >> 30;
  return (sum * sum) >> 30;
}

#endif
