// Fuzzes the road an untrusted .sid file takes through the player: the
// validity check, reset, load (with play-address discovery when the header
// gives play address 0), the init routine with the default song, and a run
// of frame blocks, in the order PlayerOpen and the audio thread use.
//
// Besides the sanitizers it checks what the loader promises: a refused
// image changes nothing at all; an accepted one lands in TuneInfo, the kept
// copy and memory exactly as its header and data say, cut at $FFFF; every
// block is stereo with equal channels; and a reset brings back the
// untouched image.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cpu/cpu.h"
#include "player.h"
#include "sid/sid.h"

namespace {

// About half a second of output: enough for a tune's state to settle into
// whatever its play routine does frame after frame.
constexpr int kBlocks = 24;

// A play routine that ran into the instruction bound twice is looping; the
// blocks after that would repeat the same millions of instructions and
// only slow the search down.
constexpr int kBoundedPlayCalls = 2;

// Snapshots for the "refused image changes nothing" check.
TuneInfo info_before;
KeptImage kept_before;
MachineState machine_before;

void Require(bool condition) {
  if (!condition) std::abort();
}

uint16_t BigEndianWord(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }

void CheckRefusedImageChangesNothing(const uint8_t *image, uint32_t size) {
  info_before = tune_info;
  kept_before = kept_image;
  std::memcpy(&machine_before, &machine_state, sizeof machine_state);
  LoadPsidImage(image, &tune_info, size);
  Require(std::memcmp(&info_before, &tune_info, sizeof tune_info) == 0);
  Require(kept_before.data == kept_image.data && kept_before.size == kept_image.size &&
          kept_before.load_address == kept_image.load_address);
  Require(std::memcmp(&machine_before, &machine_state, sizeof machine_state) == 0);
}

void CheckLoaded(const uint8_t *image, uint32_t size) {
  const uint32_t off = image[0x07];
  const uint32_t load = (uint32_t)(image[off] | image[off + 1] << 8);
  uint32_t n = size - (off + 2);
  if (n > 0x10000 - load) n = 0x10000 - load;  // cut at $FFFF
  const uint8_t *data = image + off + 2;
  const uint16_t header_play = BigEndianWord(image + 0x0C);

  Require(tune_info.load_address == load);
  Require(tune_info.init_address == BigEndianWord(image + 0x0A));
  Require(tune_info.song_count == image[0x0F]);
  Require(tune_info.default_song == image[0x11]);
  Require(tune_info.data_size == (uint16_t)n);
  Require(std::memcmp(tune_info.name, image + 0x16, 96) == 0);
  Require(kept_image.load_address == load && kept_image.size == n);
  Require(n == 0 || std::memcmp(kept_image.data, data, n) == 0);
  if (header_play != 0) {
    Require(tune_info.play_address == header_play);
    // No code has run yet, so the data lies in memory untouched.
    Require(n == 0 || std::memcmp(machine_state.memory + load, data, n) == 0);
  } else {
    // Discovery ran init once and took the IRQ vector it left.
    Require(tune_info.play_address ==
            (machine_state.memory[0x0314] | machine_state.memory[0x0315] << 8));
  }
}

void CheckBlockIsStereoPair(uint32_t segment) {
  const int16_t *frame = player_state.ring + segment * FrameSamples * 2;
  for (uint32_t i = 0; i < FrameSamples; i++) {
    Require(frame[2 * i] == frame[2 * i + 1]);
    Require(frame[2 * i] == player_state.block[i]);
  }
}

// The ranges the sound chip's fields promise: a value outside them means
// an overflow somewhere in the per-sample arithmetic.
void CheckSoundChipRanges() {
  for (const SidVoice &v : sid_state.voices) {
    Require(v.phase <= 0x0FFFFFFF);
    Require(v.envelope >= 0 && v.envelope <= 0xFFFFFF);
    Require(v.envelope_state <= EnvelopeRelease);
  }
  Require(sid_state.cutoff <= 32768);
  Require(sid_state.volume <= 15);
  Require(sid_state.resonance >= 153 && sid_state.resonance <= 307);
}

void CheckResetRestoresImage() {
  ResetMachine();
  const MachineState &m = machine_state;
  Require(m.a == 0 && m.x == 0 && m.y == 0 && m.p == 0 && m.s == 0xFF && m.pc == 0);
  const uint32_t begin = kept_image.load_address;
  const uint32_t end = begin + kept_image.size;
  for (uint32_t address = 0; address < 0x10000; address++) {
    const uint8_t expected =
        address >= begin && address < end ? kept_image.data[address - begin] : 0;
    Require(m.memory[address] == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *image, size_t length) {
  if (length > 0xFFFFFFFFu) return 0;
  const uint32_t size = (uint32_t)length;

  if (!PlayerValidateImage(image, size)) {
    CheckRefusedImageChangesNothing(image, size);
    return 0;
  }
  // Accepted means the header and both load-address bytes are there.
  Require(size >= PsidHeaderSize && size >= image[0x07] + 2u);

  ResetMachine();
  LoadPsidImage(image, &tune_info, size);
  CheckLoaded(image, size);

  CpuCallRoutine(tune_info.init_address, (uint8_t)(tune_info.default_song - 1));

  player_state.write_segment = 0;
  int bounded = 0;
  for (int i = 0; i < kBlocks && bounded < kBoundedPlayCalls; i++) {
    const uint32_t segment = player_state.write_segment;
    RenderFrameBlock();
    Require(player_state.write_segment == (segment + 1) % RingSegments);
    CheckBlockIsStereoPair(segment);
    CheckSoundChipRanges();
    if (machine_state.pc > 1) bounded++;
  }

  CheckResetRestoresImage();
  return 0;
}
