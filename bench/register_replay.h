// The sound chip's input from a real tune, recorded once and replayed, so
// that SidRender can be timed alone on what a tune really feeds it.
//
// A recording runs the engine's timeline itself: the play routine, then
// the 882 samples of its frame. After each play call it keeps what the
// chip has taken from the tune: the register file and each voice's
// envelope state, which the gate edges of that call left. Replaying sets
// both before each frame's SidRender, so it renders exactly the samples of
// the recording (Record checks that).
#ifndef QUAVETTE_BENCH_REGISTER_REPLAY_H
#define QUAVETTE_BENCH_REGISTER_REPLAY_H

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"

namespace replay {

struct Frame {
  uint8_t registers[25];
  EnvelopeState envelope_states[3];
};

struct Recording {
  std::string name;
  SidState start;  // the chip after init
  std::vector<Frame> frames;
  std::vector<int16_t> samples;  // what the engine's timeline rendered
};

inline std::vector<uint8_t> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// `frames` frames of the song that PlayerLoad and PlayerStartSong(song) start.
inline bool Record(Recording &r, const std::vector<uint8_t> &image, int song, uint32_t frames) {
  if (!PlayerLoad(image.data(), (uint32_t)image.size())) return false;
  if (song >= 0 && !PlayerStartSong((uint8_t)song)) return false;
  std::memcpy(&r.start, &sid_state, sizeof r.start);
  r.frames.resize(frames);
  r.samples.resize((size_t)frames * FrameSamples);
  for (uint32_t i = 0; i < frames; i++) {
    CpuCallRoutine(&machine_state, tune_info.play_address, 0);
    Frame &f = r.frames[i];
    std::memcpy(f.registers, sid_state.registers, sizeof f.registers);
    for (int v = 0; v < 3; v++) f.envelope_states[v] = sid_state.voices[v].envelope_state;
    SidRender(&sid_state, r.samples.data() + (size_t)i * FrameSamples, FrameSamples);
  }
  return true;
}

// Renders the whole recording into `out` (frames x 882 samples).
inline void Replay(const Recording &r, int16_t *out) {
  std::memcpy(&sid_state, &r.start, sizeof sid_state);
  for (const Frame &f : r.frames) {
    std::memcpy(sid_state.registers, f.registers, sizeof f.registers);
    for (int v = 0; v < 3; v++) sid_state.voices[v].envelope_state = f.envelope_states[v];
    SidRender(&sid_state, out, FrameSamples);
    out += FrameSamples;
  }
}

inline bool ReplayMatchesRecording(const Recording &r) {
  std::vector<int16_t> out(r.samples.size());
  Replay(r, out.data());
  return out == r.samples;
}

}  // namespace replay

#endif
