// Small PSID tunes built byte by byte for the Windows player tests.
#ifndef QUAVETTE_TESTS_WINDOWS_FIXTURE_TUNES_H
#define QUAVETTE_TESTS_WINDOWS_FIXTURE_TUNES_H

#include <stdint.h>

#include <string>
#include <vector>

// Three songs, start song 2. Every frame raises voice 1's frequency by
// $0135 from a start that depends on the song, so no two frames of the
// first 65536 sound alike: a skipped or repeated segment shows at once.
std::vector<uint8_t> SweepTune(uint8_t waveform);

// The same sound, with a play routine that first spends delay_rounds x
// 131 000 instructions in a loop: a render that takes milliseconds keeps
// the audio thread busy for most of each segment.
std::vector<uint8_t> SlowSweepTune(uint8_t waveform, uint8_t delay_rounds);
enum { kSlowRounds = 10 };

// The sweep's sawtooth at a master volume that steps 1, 2, ... 15, 0 from
// frame to frame: every block of 16 in a row peaks at its own height.
std::vector<uint8_t> VolumeStepTune();

// An init routine and a play routine that both loop for ever.
std::vector<uint8_t> HangingTune();

// Writes every fixture into folder as NAME.sid, and renders.txt with one
// line "NAME.sid SONG SECONDS" per render the tests compare against.
bool WriteFixtures(const std::string &folder);

#endif
