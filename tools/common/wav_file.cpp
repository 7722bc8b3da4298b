/*
 * Builds WAV data in memory: a header from a frame count known beforehand, then samples appended
 * to a byte vector. WavHeader's sizes are 32-bit products, so they hold only up to WavMaxFrames.
 */
#include "wav_file.h"

#include "quavette.h"

namespace {

void Put16(std::vector<uint8_t> &out, uint32_t value) {
  out.push_back((uint8_t)value);
  out.push_back((uint8_t)(value >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutTag(std::vector<uint8_t> &out, const char *tag) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)tag[i]);
}

}  // namespace

// The RIFF size is 36 plus the data bytes, which must fit 32 bits: in stereo 4294967259 / 4 gives
// 1073741814 frames. channels must not be 0.
uint32_t WavMaxFrames(uint32_t channels) { return (0xFFFFFFFFu - 36) / (channels * 2); }

std::vector<uint8_t> WavHeader(uint32_t frames, uint32_t channels) {
  const uint32_t rate = QuavetteSampleRate, bits = 16;
  const uint32_t block_align = channels * bits / 8;
  const uint32_t data_bytes = frames * block_align;
  std::vector<uint8_t> h;
  PutTag(h, "RIFF");
  // Counts what follows this field: the 44-byte header less the 8 bytes of tag and size.
  Put32(h, 36 + data_bytes);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  Put32(h, 16);
  Put16(h, 1);  // PCM
  Put16(h, channels);
  Put32(h, rate);
  Put32(h, rate * block_align);
  Put16(h, block_align);
  Put16(h, bits);
  PutTag(h, "data");
  Put32(h, data_bytes);
  return h;
}

void AppendMonoSamples(std::vector<uint8_t> &out, const int16_t *samples, uint32_t count) {
  const size_t at = out.size();
  out.resize(at + (size_t)count * 2);
  // Taken after the resize, which may move the buffer.
  uint8_t *p = out.data() + at;
  for (uint32_t i = 0; i < count; i++, p += 2) {
    const uint16_t v = (uint16_t)samples[i];
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
  }
}

void AppendStereoSamples(std::vector<uint8_t> &out, const int16_t *samples, uint32_t count) {
  const size_t at = out.size();
  out.resize(at + (size_t)count * 4);
  uint8_t *p = out.data() + at;
  for (uint32_t i = 0; i < count; i++, p += 4) {
    // The unsigned cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF FE FF.
    const uint16_t v = (uint16_t)samples[i];
    p[0] = p[2] = (uint8_t)v;
    p[1] = p[3] = (uint8_t)(v >> 8);
  }
}
