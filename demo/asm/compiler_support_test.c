/*
 * Checks the assembly support routines that the demo program links in place
 * of a C runtime. This program is linked with compiler_support.asm ahead of
 * every library, so the divisions and block calls below reach those
 * routines; the results are judged by the defining identities, never by
 * a second division.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static int failures;

#define CHECK(condition, ...)                    \
  do {                                           \
    if (!(condition)) {                          \
      failures++;                                \
      printf("FAIL %s:%d: ", __FILE__, __LINE__); \
      printf(__VA_ARGS__);                       \
      printf("\n");                              \
    }                                            \
  } while (0)

/* volatile: keeps the compiler from dividing at compile time. */
static volatile uint64_t divide_left, divide_right;

static void CheckUnsigned(uint64_t n, uint64_t d) {
  divide_left = n;
  divide_right = d;
  uint64_t q = divide_left / divide_right;
  uint64_t r = divide_left % divide_right;
  CHECK(r < d && q * d + r == n, "%llu / %llu gave %llu rest %llu", (unsigned long long)n,
        (unsigned long long)d, (unsigned long long)q, (unsigned long long)r);
  /* No carry out of q * d: the quotient is exact, not merely congruent. */
  CHECK(q == 0 || d <= UINT64_MAX / q, "%llu / %llu: quotient %llu too large", (unsigned long long)n,
        (unsigned long long)d, (unsigned long long)q);
}

static void CheckSigned(int64_t n, int64_t d) {
  divide_left = (uint64_t)n;
  divide_right = (uint64_t)d;
  int64_t q = (int64_t)divide_left / (int64_t)divide_right;
  int64_t r = (int64_t)divide_left % (int64_t)divide_right;
  uint64_t magnitude_r = r < 0 ? 0 - (uint64_t)r : (uint64_t)r;
  uint64_t magnitude_d = d < 0 ? 0 - (uint64_t)d : (uint64_t)d;
  /* Truncation toward zero: the remainder is 0 or has the dividend's sign. */
  CHECK((uint64_t)q * (uint64_t)d + (uint64_t)r == (uint64_t)n && magnitude_r < magnitude_d &&
            (r == 0 || (r < 0) == (n < 0)),
        "%lld / %lld gave %lld rest %lld", (long long)n, (long long)d, (long long)q, (long long)r);
}

static const uint64_t edges[] = {
    0, 1, 2, 3, 7, 255, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000, 0x100000001,
    0x1FFFFFFFF, 0x123456789ABCDEF, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0xFFFFFFFF00000000,
    0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF,
};
enum { EdgeCount = sizeof edges / sizeof edges[0] };

static uint64_t random_state = 0x9E3779B97F4A7C15;
static uint64_t NextRandom(void) {
  random_state = random_state * 6364136223846793005u + 1442695040888963407u;
  /* Vary the width too, so that narrow and wide divisors both occur. */
  return random_state >> (random_state >> 58);
}

static void CheckDivision(void) {
  for (int i = 0; i < EdgeCount; i++) {
    for (int j = 0; j < EdgeCount; j++) {
      if (edges[j] != 0) CheckUnsigned(edges[i], edges[j]);
      if ((int64_t)edges[j] != 0) CheckSigned((int64_t)edges[i], (int64_t)edges[j]);
      if (edges[j] != 0) CheckSigned(-(int64_t)edges[i], (int64_t)edges[j]);
    }
  }
  /* The sound chip's hard sync: a 28-bit phase times a 28-bit step over a step. */
  CheckUnsigned((uint64_t)0x0FFFFFFF * 0x0FFFFFFF, 0x0FFFFFFF);
  for (int i = 0; i < 20000; i++) {
    uint64_t n = NextRandom(), d = NextRandom();
    if (d == 0) continue;
    CheckUnsigned(n, d);
    CheckSigned((int64_t)n, (int64_t)d);
  }
}

static void CheckBlocks(void) {
  unsigned char block[64];
  for (int i = 0; i < 64; i++) block[i] = (unsigned char)i;

  CHECK(memset(block + 4, 0xA5, 8) == block + 4, "memset returns its destination");
  CHECK(block[3] == 3 && block[4] == 0xA5 && block[11] == 0xA5 && block[12] == 12,
        "memset fills exactly its count");

  unsigned char copy[16] = {0};
  CHECK(memcpy(copy + 1, block + 10, 4) == copy + 1, "memcpy returns its destination");
  CHECK(copy[0] == 0 && copy[1] == 0xA5 && copy[2] == 0xA5 && copy[3] == 12 && copy[4] == 13 &&
            copy[5] == 0,
        "memcpy copies exactly its count");

  /* Overlapping moves in both directions keep the source's order. */
  for (int i = 0; i < 64; i++) block[i] = (unsigned char)i;
  CHECK(memmove(block + 3, block, 20) == block + 3, "memmove returns its destination");
  for (int i = 0; i < 20; i++) CHECK(block[3 + i] == i, "memmove up, byte %d", i);
  CHECK(block[23] == 23, "memmove up writes past its count");
  for (int i = 0; i < 64; i++) block[i] = (unsigned char)i;
  memmove(block, block + 3, 20);
  for (int i = 0; i < 20; i++) CHECK(block[i] == i + 3, "memmove down, byte %d", i);
  CHECK(block[20] == 20, "memmove down writes past its count");

  /* The direction flag must be clear again after a downward move. */
  memmove(block + 1, block, 8);
  memcpy(copy, block, 4);
  CHECK(copy[0] == block[0] && copy[3] == block[3], "copy after a downward move runs forward");
}

int main(void) {
  CheckDivision();
  CheckBlocks();
  printf("%s\n", failures ? "compiler support: FAILED" : "compiler support: ok");
  return failures != 0;
}
