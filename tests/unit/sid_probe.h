// Shared pieces of the sound-chip tests: register writes by voice, a way to
// hear one voice's waveform byte exactly, and a reference model of the
// oscillators written straight from the chip's rules.
//
// Hearing the waveform byte: a voice held in sustain at level 0x400000
// (sustain nibble 4) has amplitude ((byte - 128) x 2^22) >> 22 = byte - 128,
// so at volume 1, with the other voices held at level 0 and nothing routed
// to the filter, every sample is the byte minus 128.
#ifndef QUAVETTE_TESTS_SID_PROBE_H
#define QUAVETTE_TESTS_SID_PROBE_H

#include <cstdint>
#include <vector>

#include "psid_fixture.h"

namespace probe {

enum : uint8_t {
  Gate = 0x01, Sync = 0x02, Ring = 0x04, TestBit = 0x08,
  Triangle = 0x10, Sawtooth = 0x20, Pulse = 0x40, Noise = 0x80
};

struct Voice {
  uint16_t freq = 0;
  uint16_t pw = 0;
  uint8_t control = 0;
  uint8_t attack_decay = 0;
  uint8_t sustain_release = 0;
};

inline void WriteVoice(int v, const Voice &voice) {
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 0), (uint8_t)voice.freq);
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 1), (uint8_t)(voice.freq >> 8));
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 2), (uint8_t)voice.pw);
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 3), (uint8_t)(voice.pw >> 8));
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 4), voice.control);
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 5), voice.attack_decay);
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 6), voice.sustain_release);
}

// Holds voice v in sustain at `nibble` x 0x100000 (sustain nibble `nibble`).
inline void HoldLevel(int v, uint8_t nibble) {
  SidWriteRegister(&sid_state, (uint8_t)(7 * v + 6),
                   (uint8_t)(nibble << 4 | (sid_state.registers[7 * v + 6] & 0x0F)));
  sid_state.voices[v].envelope = (int32_t)nibble << 20;
  sid_state.voices[v].envelope_state = EnvelopeSustain;
}

// Sets up the three voices so that only `heard` sounds, its byte exactly.
inline void HearOnly(int heard, const Voice voices[3]) {
  for (int v = 0; v < 3; v++) WriteVoice(v, voices[v]);
  for (int v = 0; v < 3; v++) HoldLevel(v, v == heard ? 4 : 0);
  SidWriteRegister(&sid_state, 23, 0x00);  // nothing through the filter
  SidWriteRegister(&sid_state, 24, 0x01);  // volume 1
}

inline std::vector<int16_t> Render(uint32_t count) {
  std::vector<int16_t> out(count);
  SidRender(&sid_state, out.data(), count);
  return out;
}

// The oscillators and noise generators of the three voices, by the rules.
struct RefVoice {
  uint32_t phase = 0;
  uint32_t increment = 0;
  uint32_t pulse_compare = 0;
  uint8_t control = 0;
  uint32_t noise_clock = 0;
  uint32_t noise_shift = 0xFFFFFF;
  uint8_t noise_output = 0;
};

inline uint32_t ClockNoise(uint32_t s) {
  s <<= 1;
  const uint32_t feedback = ((s >> 22) ^ (s >> 17)) & 1;  // taps read after the shift
  return s | feedback;
}

inline uint8_t NoiseByte(uint32_t s) {
  const int taps[8] = {22, 20, 16, 13, 11, 7, 4, 2};  // to output bits 7 down to 0
  uint8_t out = 0;
  for (int i = 0; i < 8; i++) out = (uint8_t)(out << 1 | ((s >> taps[i]) & 1));
  return out;
}

struct RefChip {
  RefVoice voices[3];
  uint8_t bytes[3] = {0, 0, 0};  // each voice's output byte in the last sample

  explicit RefChip(const Voice setup[3]) {
    for (int v = 0; v < 3; v++) {
      voices[v].increment = setup[v].freq * 359u;
      voices[v].pulse_compare = (uint32_t)(setup[v].pw & 0x0FFF) << 16;
      voices[v].control = setup[v].control;
    }
  }

  static int Modulator(int v) { return v == 0 ? 2 : v - 1; }

  void Step() {
    for (int v = 0; v < 3; v++) {
      RefVoice &x = voices[v];
      const RefVoice &mod = voices[Modulator(v)];
      x.phase = (x.phase + x.increment) % (1u << 28);
      if (x.control & TestBit) {
        x.phase = 0;
        x.noise_clock = 0;
        x.noise_shift = 0xFFFFFF;
      }
      if ((x.control & Sync) && mod.phase < mod.increment) {
        x.phase = (uint32_t)((uint64_t)mod.phase * x.increment / mod.increment);
      }
      if ((x.phase >> 23) != x.noise_clock) {
        x.noise_clock = x.phase >> 23;
        x.noise_shift = ClockNoise(x.noise_shift);
        x.noise_output = NoiseByte(x.noise_shift);
      }
      uint8_t triangle = (uint8_t)((x.phase >> 19) & 0xFF);
      if (x.phase & (1u << 27)) triangle ^= 0xFF;
      if ((x.control & Ring) && !(mod.phase & (1u << 27))) triangle ^= 0xFF;
      const uint8_t sawtooth = (uint8_t)((x.phase >> 20) & 0xFF);
      const uint8_t pulse = x.phase <= x.pulse_compare ? 0xFF : 0x00;
      uint8_t out = 0xFF;
      if (x.control & Triangle) out &= triangle;
      if (x.control & Sawtooth) out &= sawtooth;
      if (x.control & Pulse) out &= pulse;
      if (x.control & Noise) out &= x.noise_output;
      bytes[v] = out;
    }
  }
};

}  // namespace probe

#endif
