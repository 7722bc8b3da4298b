// Fuzzes the road an untrusted .sid file takes through the player: the
// engine's load (validity check, reset, load with play-address discovery
// when the header gives play address 0, init with the default song), then
// half a second of its song in pieces of odd sizes, as PlayerOpen and the
// audio thread use it. Images of odd length run on the compatible machine,
// whose play calls come as the header and the tune's timer say; bits 1-2
// of the length choose the chip (plain, 6581, 8580, or the header's), so
// the accurate chips run on hostile headers too, with their second and
// third chips at whatever addresses a v3/v4 header names.
//
// Besides the sanitizers it checks what the engine and the loader promise:
// a refused image changes nothing at all; an accepted one lands in
// TuneInfo, the kept copy and memory exactly as its header and data say,
// cut at $FFFF; the song rendered again after a seek back to its start,
// split differently, is the same sample for sample; and a reset brings
// back the untouched image.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cpu/cpu.h"
#include "test_engine.h"
#include "sid/sid.h"

namespace {

// About half a second of output: enough for a tune's state to settle into
// whatever its play routine does frame after frame.
constexpr uint32_t kSamples = 24 * FrameSamples;

// A play routine that ran into the instruction bound twice is looping; the
// frames after that would repeat the same millions of instructions and
// only slow the search down.
constexpr int kBoundedPlayCalls = 2;

// Piece sizes that begin and end inside frames and on their edges.
constexpr uint32_t kFirstPieces[] = {1, 881, 883, 2646, 7};
constexpr uint32_t kSecondPieces[] = {882, 1000, 3};

// Snapshots for the "refused image changes nothing" check.
TuneInfo info_before;
KeptImage kept_before;
MachineState machine_before;
SidState sid_before;
QuavetteEngine engine_before;

// The song as rendered the first time and again after the seek back.
int16_t first_pass[kSamples];
int16_t second_pass[kSamples];

void Require(bool condition) {
  if (!condition) std::abort();
}

uint16_t BigEndianWord(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }

void CheckRefusedImageChangesNothing(const uint8_t *image, uint32_t size) {
  info_before = tune_info;
  kept_before = kept_image;
  std::memcpy(&machine_before, &machine_state, sizeof machine_state);
  std::memcpy(&sid_before, &sid_state, sizeof sid_state);
  std::memcpy(&engine_before, &test_engine, sizeof test_engine);
  Require(PlayerLoad(image, size) == 0);
  // The loader refuses on its own too, whoever calls it.
  LoadPsidImage(&test_engine, image, size);
  Require(std::memcmp(&info_before, &tune_info, sizeof tune_info) == 0);
  Require(kept_before.size == kept_image.size && kept_before.load_address == kept_image.load_address &&
          std::memcmp(kept_before.data, kept_image.data, kept_image.size) == 0);
  Require(std::memcmp(&machine_before, &machine_state, sizeof machine_state) == 0);
  Require(std::memcmp(&sid_before, &sid_state, sizeof sid_state) == 0);
  Require(std::memcmp(&engine_before, &test_engine, sizeof test_engine) == 0);
}

// A machine as the player has it before its first load, so that what a
// load does follows from the image alone, whatever the input before left.
void BareMachine() {
  kept_image.size = 0;
  kept_image.load_address = 0;
  ResetMachine(&test_engine);
}

// The compatible machine takes a header's load address (then the data
// holds no load-address bytes); the simple machine always the data's.
void CheckLoaded(const uint8_t *image, uint32_t size, bool compatible) {
  const uint32_t off = image[0x07];
  const uint32_t header_load = BigEndianWord(image + 0x08);
  const bool from_header = compatible && header_load != 0;
  const uint32_t start = from_header ? off : off + 2;
  const uint32_t load = from_header ? header_load : (uint32_t)(image[off] | image[off + 1] << 8);
  uint32_t n = size - start;
  if (n > 0x10000 - load) n = 0x10000 - load;  // cut at $FFFF
  const uint8_t *data = image + start;
  const uint16_t header_play = BigEndianWord(image + 0x0C);

  Require(tune_info.load_address == load);
  Require(tune_info.init_address == BigEndianWord(image + 0x0A));
  Require(tune_info.song_count == image[0x0F]);
  Require(tune_info.default_song == image[0x11]);
  Require(tune_info.data_size == (uint16_t)n);
  Require(std::memcmp(tune_info.name, image + 0x16, 96) == 0);
  Require(kept_image.load_address == load && kept_image.size == n);
  Require(n == 0 || std::memcmp(kept_image.data, data, n) == 0);
  if (header_play != 0) Require(tune_info.play_address == header_play);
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

// The same for the accurate chips, when the song has them.
void CheckAccurateChipRanges() {
  const AccurateSound &s = test_engine.sound;
  Require(s.count >= 1 && s.count <= EngineMaxChips);
  for (uint32_t k = 0; k < s.count; k++) {
    const SidModel &c = s.chips[k];
    Require(k == 0 ? s.address[k] == 0xD400 : (s.address[k] & 0x1F) == 0 && s.address[k] >= 0xD420);
    Require(c.ring_position < SidModelFirTaps);
    Require(c.phase_numerator < (uint32_t)SidModelSampleRate * SidModelStepCycles);
    for (const SidModelVoice &v : c.voices) {
      Require(v.accumulator <= 0xFFFFFF && v.noise <= 0x7FFFFF && v.wave <= 0xFFF);
      Require(v.envelope_state <= SidModelRelease && v.rate_counter <= 0x7FFF);
    }
  }
}

// Renders `count` samples in pieces of the given sizes, taken in turn, or
// fewer when `stop_when_looping` and play calls keep running into the
// bound. Returns how many it rendered.
template <size_t N>
uint32_t RenderInPieces(int16_t *out, uint32_t count, const uint32_t (&pieces)[N],
                        bool stop_when_looping) {
  uint32_t done = 0;
  int bounded = 0;
  for (size_t i = 0; done < count; i++) {
    if (stop_when_looping && bounded >= kBoundedPlayCalls) break;
    uint32_t n = pieces[i % N];
    if (n > count - done) n = count - done;
    const uint32_t cut_off_before = machine_state.calls_cut_off;
    PlayerRender(out + done, n);
    done += n;
    Require(PlayerPosition() == done);
    // The plain chip renders only songs that are not on an accurate one.
    if (test_engine.chip_kind) CheckAccurateChipRanges();
    else CheckSoundChipRanges();
    bounded += (int)(machine_state.calls_cut_off - cut_off_before);
  }
  return done;
}

void CheckResetRestoresImage() {
  ResetMachine(&test_engine);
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

// Discovery ran init once, with A = 0, on the freshly loaded image (a bare
// machine, then the data), and took the IRQ vector it left: the same run
// again must leave the same vector.
void CheckDiscoveredPlayAddress(const uint8_t *image) {
  if (BigEndianWord(image + 0x0C) != 0) return;
  ResetMachine(&test_engine);
  CpuCallRoutine(&machine_state, tune_info.init_address, 0);
  Require(tune_info.play_address ==
          (machine_state.memory[0x0314] | machine_state.memory[0x0315] << 8));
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

  BareMachine();
  const bool compatible = size & 1;
  PlayerSetMachine(compatible ? PlayerMachineCompatible : PlayerMachineSimple);
  // PlayerLoad takes PSID images alone; PlayerOpen's load takes them all.
  Require(PlayerLoad(image, size) == (QuavetteCheckImage(image, size) == QuavetteImagePsid));
  BareMachine();
  PlayerSetMachine(compatible ? PlayerMachineCompatible : PlayerMachineSimple);
  PlayerSetChip((uint8_t)((size >> 1) & 3));
  Require(DefaultEngineOpen(image, size, 1, 0) == 1);
  Require(PlayerPosition() == 0);
  CheckLoaded(image, size, compatible);

  const uint32_t rendered = RenderInPieces(first_pass, kSamples, kFirstPieces, true);
  PlayerSeek(0);
  Require(PlayerPosition() == 0);
  RenderInPieces(second_pass, rendered, kSecondPieces, false);
  Require(std::memcmp(first_pass, second_pass, rendered * sizeof first_pass[0]) == 0);

  CheckResetRestoresImage();
  CheckDiscoveredPlayAddress(image);
  return 0;
}
