// Fuzzes the staged sound-chip render against the per-sample oracle: the
// input bytes choose a chip state and register file, then calls of some
// length with register writes between them. Every call must give the same
// samples and leave the same chip state in both.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "random_chip.h"
#include "sid_oracle.h"

namespace {

// Draws from the input, four bytes at a time; 0 once it runs out.
struct InputDraw {
  const uint8_t *data;
  size_t left;
  uint32_t operator()(uint32_t bound) {
    uint32_t value = 0;
    for (int i = 0; i < 4 && left; i++, left--) value = value << 8 | *data++;
    return value % bound;
  }
};

constexpr int kCalls = 6;

// The chip under test: a record of the fuzzer's own, no engine around it.
SidState chip;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  InputDraw next{data, size};
  uint32_t length = oracle::RandomCallLength(next);
  oracle::RandomChip(chip, next, length);
  static SidState expected;
  std::vector<int16_t> fast, slow;
  for (int call = 0; call < kCalls; call++) {
    std::memcpy(&expected, &chip, sizeof expected);
    fast.assign(length, 0);
    slow.assign(length, 1);
    SidRender(&chip, fast.data(), length);
    oracle::SidRender(expected, slow.data(), length);
    if (fast != slow || std::memcmp(&chip, &expected, sizeof expected) != 0) std::abort();
    if (!next.left) break;
    oracle::RandomWrites(chip, next);
    length = oracle::RandomCallLength(next);
  }
  return 0;
}
