#include "tune_time.h"

#include <cstdio>
#include <vector>

namespace {

// Field values are bounded so that nothing below can overflow 64 bits:
// 999,999,999 hours of samples is about 1.6e17.
const size_t kMaxFieldDigits = 9;

bool ParseDigits(const std::string &text, uint64_t &value) {
  if (text.empty() || text.size() > kMaxFieldDigits) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (uint64_t)(c - '0');
  }
  return true;
}

std::vector<std::string> SplitFields(const std::string &text) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The fraction digits as samples: round(f / 10^k * the sample rate), halves up.
uint64_t FractionSamples(uint64_t digits_value, size_t digit_count) {
  uint64_t scale = 1;
  for (size_t i = 0; i < digit_count; i++) scale *= 10;
  return (digits_value * kTuneSampleRate * 2 + scale) / (scale * 2);
}

}  // namespace

bool ParseTuneTime(const std::string &text, uint64_t &samples) {
  const std::vector<std::string> fields = SplitFields(text);
  if (fields.size() > 3) return false;
  std::string last = fields.back();
  uint64_t fraction = 0;
  const size_t dot = last.find('.');
  if (dot != std::string::npos) {
    uint64_t digits;
    if (!ParseDigits(last.substr(dot + 1), digits)) return false;
    fraction = FractionSamples(digits, last.size() - dot - 1);
    last.resize(dot);
  }
  uint64_t seconds = 0;
  for (size_t i = 0; i < fields.size(); i++) {
    uint64_t value;
    if (!ParseDigits(i + 1 == fields.size() ? last : fields[i], value)) return false;
    if (i > 0 && value >= 60) return false;  // a minute or second field after a larger one
    seconds = seconds * 60 + value;
  }
  samples = seconds * kTuneSampleRate + fraction;
  return true;
}

std::string FormatTuneTime(uint64_t samples) {
  const uint64_t seconds = samples / kTuneSampleRate;
  char text[48];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", (unsigned long long)(seconds / 3600),
                  (unsigned)(seconds / 60 % 60), (unsigned)(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", (unsigned)(seconds / 60), (unsigned)(seconds % 60));
  }
  return text;
}

std::string FormatTuneTimeExact(uint64_t samples) {
  // Milliseconds rounded to the nearest; a carry into the next second is
  // formatted from the rounded total.
  const uint64_t ms = (samples * 1000 * 2 + kTuneSampleRate) / (kTuneSampleRate * 2);
  const std::string whole = FormatTuneTime(ms / 1000 * kTuneSampleRate);
  if (ms % 1000 == 0) return whole;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03u", (unsigned)(ms % 1000));
  return whole + fraction;
}
