/*
 * Reads the song data straight from emulated memory, silences voices in the chip state and
 * measures pitch in rendered samples. A tune must be loaded before the readers are used, as they
 * start from its load address. DecodeVoice follows one voice's order list into its patterns and
 * counts ticks, which the song's speed turns into frames. EstimateFrequency works on samples
 * alone: it finds a rough period, then sharpens it at longer lags.
 */
#include "tune_fixture.h"

#include <cmath>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"

namespace tune {

namespace {

// Song data format constants, as the driver reads them.
constexpr uint8_t kEnd = 0xFF;
constexpr uint8_t kInstrumentBase = 0xA0;
constexpr uint8_t kDurationBase = 0x80;
constexpr uint8_t kRest = 0x60;
constexpr uint8_t kLoop = 0xFF;
constexpr uint8_t kTransposeZero = 0x40;
constexpr uint8_t kJump = 0xFF;
// More order-list entries than this without a pattern is a broken list.
constexpr int kOrderSteps = 64;

}  // namespace

void StartSong(int song) { DefaultEngineOpen(builtin_tune, builtin_tune_size, 0, (uint8_t)song); }

uint8_t Byte(uint32_t address) { return machine_state.memory[address & 0xFFFF]; }

uint16_t Word(uint32_t address) { return (uint16_t)(Byte(address) | (Byte(address + 1) << 8)); }

Directory ReadDirectory() {
  // Skips the two three-byte jumps: for a tune loaded at $1000 the five words begin at $1006.
  const uint32_t d = tune_info.load_address + 6;
  return Directory{Word(d), Word(d + 2), Word(d + 4), Word(d + 6), Word(d + 8)};
}

uint8_t InstrumentByte(uint8_t instrument, int field) {
  return Byte(ReadDirectory().instruments + 16u * instrument + (uint32_t)field);
}

bool PlaysNoteAsWritten(uint8_t instrument) {
  const uint32_t table = ReadDirectory().wavetable;
  const uint8_t index = InstrumentByte(instrument, InstWave);
  // An entry is a waveform byte and a note offset. For index 4, byte 5 must be 0, byte 6 the jump
  // mark and byte 7 the value 4 again.
  return Byte(table + index + 1) == 0 && Byte(table + index + 2) == kJump &&
         Byte(table + index + 3) == index;
}

VoiceScore DecodeVoice(int song, int voice, uint32_t frames) {
  const Directory dir = ReadDirectory();
  const uint16_t record = Word(dir.songs + 2u * (uint32_t)song);
  VoiceScore score{Byte(record), {}, 0};
  uint16_t order = Word(record + 6u + 2u * (uint32_t)voice);
  uint16_t pattern = 0;
  uint32_t pos = 0;
  int transpose = 0;
  uint32_t ticks_per_event = 1;
  uint8_t instrument = 0;
  uint32_t tick = 0;
  while (tick * score.speed < frames) {
    // Pattern 0 means that none is chosen yet, so the first pass goes to the order list just as
    // the end of a pattern does.
    uint8_t b = pattern != 0 ? Byte(pattern + pos++) : kEnd;
    if (b == kEnd) {
      int steps = 0;
      for (;;) {
        if (++steps > kOrderSteps) return score;  // caught by the callers' checks on length
        const uint16_t entry = Word(order);
        // A nonzero high byte makes the entry a pattern address. Otherwise the low byte is a
        // command: $FF loops to the address in the next word, and another value sets the
        // transpose, so $34 means 12 semitones down.
        if ((entry >> 8) != 0) {
          pattern = entry;
          pos = 0;
          order = (uint16_t)(order + 2);
          break;
        }
        if ((entry & 0xFF) == kLoop) {
          // Keeps the first loop's time; decoding goes on through later loops until the requested
          // length is reached.
          if (score.loop_frames == 0) score.loop_frames = tick * score.speed;
          order = Word(order + 2u);
        } else {
          transpose = (int)(entry & 0xFF) - kTransposeZero;
          order = (uint16_t)(order + 2);
        }
      }
      continue;
    }
    if (b >= kInstrumentBase) {
      instrument = b & 0x0F;
    } else if (b >= kDurationBase) {
      // $83 gives 4 ticks and $9F gives 32. Like the instrument and the transpose, the length
      // holds for later events until it is changed.
      ticks_per_event = (b & 0x1Fu) + 1;
    } else {
      // The transpose applies to notes alone and wraps as a byte: 48 with a transpose of -12
      // becomes 36.
      int note = b == kRest ? -1 : b > kRest ? -2 : (int)((b + transpose) & 0xFF);
      score.events.push_back(ScoreEvent{tick * score.speed, ticks_per_event * score.speed, note, instrument});
      tick += ticks_per_event;
    }
  }
  return score;
}

void SilenceOtherVoices(int keep) {
  for (int v = 0; v < 3; v++) {
    if (v == keep) continue;
    // Sustain is the high nibble and release the low one, so the mask clears the sustain and
    // leaves the release as it was.
    sid_state.registers[7 * v + 6] &= 0x0F;
    sid_state.voices[v].envelope = 0;
    sid_state.voices[v].envelope_state = EnvelopeSustain;
  }
}

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 57) / 12.0); }

double Cents(double measured_hz, double expected_hz) { return 1200.0 * std::log2(measured_hz / expected_hz); }

namespace {

double Difference(const std::vector<double> &x, uint32_t lag, uint32_t width) {
  double sum = 0;
  for (uint32_t i = 0; i < width; i++) {
    const double d = x[i] - x[i + lag];
    sum += d * d;
  }
  return sum;
}

// Offset of the minimum of a parabola through three equally spaced values.
double ParabolicOffset(double before, double at, double after) {
  const double curve = before - 2 * at + after;
  // Values 4, 1, 2 give a curve of 4 and an offset of 0.25, towards the smaller neighbour. Without
  // an upward curve there is no minimum, and the middle lag stands.
  return curve > 0 ? 0.5 * (before - after) / curve : 0.0;
}

}  // namespace

double EstimateFrequency(const int16_t *samples, uint32_t count, double lowest_hz, double highest_hz) {
  const uint32_t min_lag = (uint32_t)(SampleRate / highest_hz);
  const uint32_t max_lag = (uint32_t)(SampleRate / lowest_hz) + 1;
  // For 100 to 3000 Hz the lags run from 14 to 442, so at least 1326 samples are needed. A
  // smallest lag of 2 keeps best - 1 at 1 or above.
  if (min_lag < 2 || count < 3 * max_lag) return 0;
  std::vector<double> x(count);
  double mean = 0;
  for (uint32_t i = 0; i < count; i++) mean += samples[i];
  mean /= count;
  for (uint32_t i = 0; i < count; i++) x[i] = samples[i] - mean;

  // The first lag whose normalised difference dips well below the average
  // is the period; later dips at its multiples are no better.
  const uint32_t width = count - max_lag - 1;
  std::vector<double> d(max_lag + 2, 0.0);
  std::vector<double> normalised(max_lag + 2, 1.0);
  double running = 0;
  for (uint32_t lag = 1; lag <= max_lag + 1; lag++) {
    d[lag] = Difference(x, lag, width);
    running += d[lag];
    // Dividing by the mean difference up to this lag keeps the small values near lag 0 from
    // passing for a period.
    normalised[lag] = running > 0 ? d[lag] * lag / running : 1.0;
  }
  uint32_t best = 0;
  for (uint32_t lag = min_lag; lag <= max_lag; lag++) {
    if (normalised[lag] < 0.2) {
      while (lag < max_lag && normalised[lag + 1] < normalised[lag]) lag++;
      best = lag;
      break;
    }
  }
  if (best == 0) return 0;  // nothing periodic in range
  const double period = best + ParabolicOffset(d[best - 1], d[best], d[best + 1]);

  // The same dip k periods away locates the period k times as finely;
  // doubling k each time keeps the search a few lags wide.
  double refined = period;
  for (uint32_t k = 2; k * refined + 3 < count / 2; k *= 2) {
    const uint32_t around = (uint32_t)std::lround(k * refined);
    // Lags up to around + 3 are read below, and this width makes the last sample touched the
    // block's last one.
    const uint32_t long_width = count - around - 3;
    uint32_t at = around;
    double at_d = Difference(x, around, long_width);
    for (uint32_t lag = around - 2; lag <= around + 2; lag++) {
      const double v = Difference(x, lag, long_width);
      if (v < at_d) {
        at = lag;
        at_d = v;
      }
    }
    const double offset = ParabolicOffset(Difference(x, at - 1, long_width), at_d,
                                          Difference(x, at + 1, long_width));
    // Dividing by k also divides the error in locating the dip: a quarter of a lag at k = 8 is
    // 1/32 of a lag in the period.
    refined = (at + offset) / k;
  }
  return SampleRate / refined;
}

}  // namespace tune
