// A 44100 Hz, 16-bit stereo PCM WAV file: the player's output format.
#ifndef QUAVETTE_TOOLS_WAV_FILE_H
#define QUAVETTE_TOOLS_WAV_FILE_H

#include <cstdint>
#include <cstdio>
#include <vector>

// The 44-byte RIFF header for `frames` stereo frames.
std::vector<uint8_t> WavHeader(uint32_t frames);

// Appends mono samples as stereo frames (left = right), little-endian.
void AppendStereoSamples(std::vector<uint8_t> &out, const int16_t *samples, uint32_t count);

#endif
