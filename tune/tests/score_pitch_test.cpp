// The music is what the score says: notes of a voice, heard alone, sound
// at the pitch that the song data gives them, within 10 cents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"
#include "tune_fixture.h"

namespace {

constexpr double kToleranceCents = 10.0;
constexpr uint32_t kShortestWindowFrames = 6;

// Renders a song with every voice but `keep` silenced after each play call;
// freq[f * 3 + v] is voice v's FREQ register during frame f.
std::vector<int16_t> RenderAlone(int song, int keep, uint32_t frames, std::vector<uint32_t> *freq) {
  tune::StartSong(song);
  std::vector<int16_t> out((size_t)frames * FrameSamples);
  for (uint32_t f = 0; f < frames; f++) {
    CpuCallRoutine(&machine_state, tune_info.play_address, 0);
    tune::SilenceOtherVoices(keep);
    if (freq) {
      for (int v = 0; v < 3; v++) {
        freq->push_back(sid_state.registers[7 * v] | (sid_state.registers[7 * v + 1] << 8));
      }
    }
    SidRender(&sid_state, out.data() + (size_t)f * FrameSamples, FrameSamples);
  }
  return out;
}

// Frames of an event in which its pitch is steady: after the first frame
// (the attack), before the vibrato starts and while the gate is open; a
// few frames are plenty to measure, so long notes are cut short.
constexpr uint32_t kLongestWindowFrames = 10;

void SteadyWindow(const tune::ScoreEvent &e, uint32_t *begin, uint32_t *end) {
  *begin = e.start_frame + 1;
  *end = std::min(e.start_frame + e.frames, *begin + kLongestWindowFrames);
  const uint8_t gate = tune::InstrumentByte(e.instrument, tune::InstGate);
  if (gate != 0) *end = std::min(*end, e.start_frame + gate);
  if ((tune::InstrumentByte(e.instrument, tune::InstVib) >> 4) != 0) {
    *end = std::min(*end, e.start_frame + tune::InstrumentByte(e.instrument, tune::InstVibDelay));
  }
}

// The leads carry the melody; the basses are played through the order
// lists' transposes, and song 2's through the resonant filter.
struct VoiceCase {
  int song;
  int voice;
  double lowest_hz;
  double highest_hz;
  uint32_t fewest_notes;
};

const VoiceCase kVoiceCases[] = {
    {0, 0, 100, 3000, 40},  // song 1 lead
    {0, 1, 40, 1000, 40},   // song 1 bass
    {1, 0, 100, 3000, 20},  // song 2 lead
    {1, 1, 30, 1000, 20},   // song 2 bass, filtered
    {2, 2, 40, 1000, 40},   // song 3 bass
};

TEST(TuneScore, LeadAndBassNotesSoundAtTheirWrittenPitch) {
  for (const VoiceCase &c : kVoiceCases) {
    SCOPED_TRACE(testing::Message() << "song " << c.song + 1 << " voice " << c.voice + 1);
    tune::StartSong(c.song);
    const tune::VoiceScore score = tune::DecodeVoice(c.song, c.voice, tune::kFrames90s);
    ASSERT_GT(score.loop_frames, 0u);
    const std::vector<int16_t> out = RenderAlone(c.song, c.voice, score.loop_frames, nullptr);
    uint32_t checked = 0;
    double worst = 0;
    for (const tune::ScoreEvent &e : score.events) {
      if (e.note < 0 || e.start_frame >= score.loop_frames) continue;
      if (!tune::PlaysNoteAsWritten(e.instrument)) continue;
      uint32_t begin, end;
      SteadyWindow(e, &begin, &end);
      if (end < begin + kShortestWindowFrames) continue;
      const double hz = tune::EstimateFrequency(out.data() + (size_t)begin * FrameSamples,
                                                (end - begin) * FrameSamples, c.lowest_hz, c.highest_hz);
      ASSERT_GT(hz, 0.0) << "no pitch found for note " << e.note << " at frame " << e.start_frame;
      const double cents = tune::Cents(hz, tune::NoteHz(e.note));
      EXPECT_NEAR(cents, 0.0, kToleranceCents)
          << "note " << e.note << " at frame " << e.start_frame << " measured " << hz << " Hz";
      worst = std::max(worst, std::fabs(cents));
      checked++;
    }
    EXPECT_GE(checked, c.fewest_notes) << "too few notes long enough to measure";
    const std::string name = "song" + std::to_string(c.song + 1) + "_voice" + std::to_string(c.voice + 1);
    RecordProperty(name + "_notes_checked", (int)checked);
    RecordProperty(name + "_worst_cents", std::to_string(worst));
  }
}

// Song 3's voice 2 is hard-synced to voice 1 and runs its own oscillator
// well above it: what is heard is voice 1's pitch, not its own.
TEST(TuneScore, HardSyncedLeadOfSongThreeSoundsAtItsSourceVoicesNote) {
  const int song = 2;
  tune::StartSong(song);
  const tune::VoiceScore source = tune::DecodeVoice(song, 0, tune::kFrames90s);
  const tune::VoiceScore synced = tune::DecodeVoice(song, 1, tune::kFrames90s);
  ASSERT_GT(synced.loop_frames, 0u);
  const uint32_t frames = synced.loop_frames;
  std::vector<uint32_t> freq;
  const std::vector<int16_t> out = RenderAlone(song, 1, frames, &freq);
  uint32_t checked = 0;
  double worst = 0;
  for (const tune::ScoreEvent &e : synced.events) {
    if (e.note < 0 || e.start_frame >= frames) continue;
    const tune::Directory dir = tune::ReadDirectory();
    const uint8_t waveform = tune::Byte(dir.wavetable + tune::InstrumentByte(e.instrument, tune::InstWave));
    if ((waveform & 0x02) == 0) continue;  // not a synced instrument
    const tune::ScoreEvent *under = nullptr;
    for (const tune::ScoreEvent &s : source.events) {
      if (s.start_frame <= e.start_frame && e.start_frame < s.start_frame + s.frames) under = &s;
    }
    ASSERT_NE(under, nullptr);
    ASSERT_GE(under->note, 0) << "voice 1 rests under the synced note at frame " << e.start_frame;
    const uint32_t begin = e.start_frame + 1;
    const uint32_t end = std::min(e.start_frame + e.frames, under->start_frame + under->frames);
    if (end < begin + kShortestWindowFrames) continue;
    for (uint32_t f = begin; f < end; f++) {
      ASSERT_GT(freq[f * 3 + 1], freq[f * 3] * 13 / 10) << "voice 2 is not above its source in frame " << f;
    }
    const double hz = tune::EstimateFrequency(out.data() + (size_t)begin * FrameSamples,
                                              (end - begin) * FrameSamples, 100.0, 3000.0);
    ASSERT_GT(hz, 0.0) << "no pitch found at frame " << e.start_frame;
    const double cents = tune::Cents(hz, tune::NoteHz(under->note));
    EXPECT_NEAR(cents, 0.0, kToleranceCents)
        << "voice 1 note " << under->note << " at frame " << e.start_frame << " measured " << hz << " Hz";
    worst = std::max(worst, std::fabs(cents));
    checked++;
  }
  EXPECT_GE(checked, 8u) << "too few synced notes long enough to measure";
  RecordProperty("song3_synced_notes_checked", (int)checked);
  RecordProperty("song3_synced_worst_cents", std::to_string(worst));
}

}  // namespace
