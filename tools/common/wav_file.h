// A 44100 Hz, 16-bit PCM WAV file, mono or stereo: the player's output
// format. Every field is little-endian, written with shifts.
#ifndef QUAVETTE_TOOLS_WAV_FILE_H
#define QUAVETTE_TOOLS_WAV_FILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The 44-byte RIFF header for `frames` frames of `channels` (1 or 2).
std::vector<uint8_t> WavHeader(uint32_t frames, uint32_t channels = 2);

// The most frames a WAV file's 32-bit sizes can describe.
uint32_t WavMaxFrames(uint32_t channels);

// Appends mono samples as they are, little-endian, in one resize.
void AppendMonoSamples(std::vector<uint8_t> &out, const int16_t *samples, uint32_t count);

// Appends mono samples as stereo frames (left = right), little-endian.
void AppendStereoSamples(std::vector<uint8_t> &out, const int16_t *samples, uint32_t count);

#endif
