// Times as the tools read and show them: `[[h:]m:]s[.fff]`, held as a count
// of samples at the player's 44100 Hz. Parsing is exact integer arithmetic,
// so "2.25" is 99225 samples on every machine, with no floating-point drift.
#ifndef QUAVETTE_TOOLS_COMMON_TUNE_TIME_H
#define QUAVETTE_TOOLS_COMMON_TUNE_TIME_H

#include <cstdint>
#include <string>

#include "quavette.h"

constexpr uint64_t kTuneSampleRate = QuavetteSampleRate;

// `[[h:]m:]s[.fff]`: seconds alone may be any size ("90"); after a minute
// field they are below 60, and so are minutes after an hour field. Up to
// nine fraction digits, rounded to the nearest sample (halves up). False
// for anything else, and `samples` is left as it was.
bool ParseTuneTime(const std::string &text, uint64_t &samples);

// m:ss, or h:mm:ss from an hour on; whole seconds, the fraction dropped.
std::string FormatTuneTime(uint64_t samples);

// As FormatTuneTime, with .fff (milliseconds, rounded) when the time is not
// a whole second: how a song-length database writes lengths.
std::string FormatTuneTimeExact(uint64_t samples);

#endif
