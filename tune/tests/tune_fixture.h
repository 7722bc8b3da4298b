// Runs the built-in tune on the native core and reads its score.
//
// The score is decoded here from the song data in emulated memory, by the
// format the driver documents (tune/README.md), independently of the
// driver's 6502 code: tests compare what the driver makes the chip do with
// what the data says.
#ifndef QUAVETTE_TUNE_FIXTURE_H
#define QUAVETTE_TUNE_FIXTURE_H

#include <cstdint>
#include <vector>

extern "C" const unsigned char builtin_tune[];
extern "C" const unsigned int builtin_tune_size;

namespace tune {

constexpr int kSongCount = 3;
constexpr uint32_t kFramesPerSecond = 50;
constexpr uint32_t kFrames90s = 90 * kFramesPerSecond;

// Instrument record fields, 16 bytes per instrument.
enum InstrumentField {
  InstWave = 0,
  InstVibDelay = 5,
  InstVib = 6,
  InstGate = 7,
};

// Opens the built-in image with song (0-based) as the player does.
void StartSong(int song);

uint8_t Byte(uint32_t address);
uint16_t Word(uint32_t address);  // little-endian, as the 6502 reads it

struct Directory {
  uint16_t songs, instruments, wavetable, freq_lo, freq_hi;
};
Directory ReadDirectory();  // the words after the driver's two jumps

struct ScoreEvent {
  uint32_t start_frame;
  uint32_t frames;
  int note;                // note number (C0 = 0) with the transpose; -1 rest, -2 tie
  uint8_t instrument;
};

struct VoiceScore {
  uint8_t speed;
  std::vector<ScoreEvent> events;  // from frame 0 up to at least the requested length
  uint32_t loop_frames;            // where the order list first loops back; 0 if it never did
};

// Decodes one voice (0..2) of a song from memory after StartSong.
VoiceScore DecodeVoice(int song, int voice, uint32_t frames);

// The instrument's byte at a field.
uint8_t InstrumentByte(uint8_t instrument, int field);

// True when the instrument plays the note as written: its wave table is one
// entry with offset 0 that jumps to itself.
bool PlaysNoteAsWritten(uint8_t instrument);

// After a play call: silence every voice but `keep` by holding its envelope
// at level 0 (sustain 0, state sustain). Oscillators keep running, so hard
// sync and ring modulation from a silenced voice still act.
void SilenceOtherVoices(int keep);

// Equal temperament, A4 (note 57) = 440 Hz.
double NoteHz(int note);

// Fundamental of a mono 44100 Hz block by the cumulative mean normalised
// difference of the signal with itself, refined over many periods.
double EstimateFrequency(const int16_t *samples, uint32_t count, double lowest_hz, double highest_hz);

double Cents(double measured_hz, double expected_hz);

}  // namespace tune

#endif
