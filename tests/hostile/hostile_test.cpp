// The hostile image corpus (images/, one line each in INDEX) against the
// player core and the renderer. Each image has one exact expected outcome:
// refused with the tune in play kept; or loaded with given fields and
// memory; or its routines cut off by the instruction bound, or returning,
// with the machine in a given state. Never merely "did not crash".
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "device.h"
#include "test_engine.h"
#include "sid/sid.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHostileDir = QUAVETTE_HOSTILE_DIR;

std::vector<uint8_t> ReadImage(const std::string &name) {
  std::ifstream in(kHostileDir / "images" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing image " << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What PlayerOpen does with an image, without the audio thread: refuse it
// up front, or reset, load and start the default song.
bool OpenFile(const std::string &name) {
  const std::vector<uint8_t> image = ReadImage(name);
  return DefaultEngineOpen(image.data(), (uint32_t)image.size(), 1, 0) != 0;
}

// The song's next `blocks` frames, as the player renders them.
std::vector<int16_t> Render(int blocks) {
  std::vector<int16_t> samples((size_t)blocks * FrameSamples);
  PlayerRender(samples.data(), (uint32_t)samples.size());
  return samples;
}

uint8_t Peek(uint32_t address) { return machine_state.memory[address]; }

bool HasSound(const std::vector<int16_t> &samples) {
  return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
}

// ------------------------------------------------------------- refused

const char *const kRefused[] = {
    "empty.sid",
    "cut_04_after_magic.sid",
    "cut_06_after_version.sid",
    "cut_08_after_data_offset.sid",
    "cut_0a_after_load_address_field.sid",
    "cut_0c_after_init_address.sid",
    "cut_0e_after_play_address.sid",
    "cut_10_after_songs.sid",
    "cut_12_after_start_song.sid",
    "cut_16_after_speed.sid",
    "cut_36_after_name.sid",
    "cut_56_after_author.sid",
    "cut_75_inside_copyright.sid",
    "cut_76_v2_at_v1_header_size.sid",
    "cut_77_v1_half_load_address.sid",
    "cut_7c_no_load_address.sid",
    "cut_7d_half_load_address.sid",
    "offset_ff_beyond_image.sid",
    "offset_f0_far_past_end.sid",
};

// The loader takes these, but the renderer refuses them: a file that does
// not start with "PSID" is not a tune it renders.
const char *const kRefusedByRenderer[] = {
    "magic_not_psid.sid",
};

struct Snapshot {
  TuneInfo info;
  std::vector<uint8_t> kept_bytes;
  MachineState machine;
  SidState sid;
  std::vector<uint8_t> engine;

  static Snapshot Take() {
    Snapshot s;
    s.info = tune_info;
    s.kept_bytes.assign(kept_image.data, kept_image.data + kept_image.size);
    std::memcpy(&s.machine, &machine_state, sizeof machine_state);
    std::memcpy(&s.sid, &sid_state, sizeof sid_state);
    const uint8_t *engine = (const uint8_t *)&test_engine;
    s.engine.assign(engine, engine + sizeof test_engine);
    return s;
  }

  void ExpectUnchanged(const std::string &why) const {
    EXPECT_EQ(0, std::memcmp(&info, &tune_info, sizeof tune_info)) << why;
    EXPECT_EQ(kept_bytes.size(), kept_image.size) << why;
    EXPECT_TRUE(std::equal(kept_bytes.begin(), kept_bytes.end(), kept_image.data)) << why;
    EXPECT_EQ(0, std::memcmp(&machine, &machine_state, sizeof machine_state)) << why;
    EXPECT_EQ(0, std::memcmp(&sid, &sid_state, sizeof sid_state)) << why;
    EXPECT_EQ(0, std::memcmp(engine.data(), &test_engine, sizeof test_engine)) << why;
  }
};

TEST(HostileRefused, ShortImagesAreRefusedAndTheTuneInPlayGoesOn) {
  ASSERT_TRUE(OpenFile("good_tone.sid"));
  std::vector<int16_t> disturbed = Render(4);
  const Snapshot before = Snapshot::Take();

  for (const char *name : kRefused) {
    const std::vector<uint8_t> image = ReadImage(name);
    EXPECT_EQ(0, PlayerValidateImage(image.data(), (uint32_t)image.size())) << name;
    EXPECT_EQ(0, PlayerLoad(image.data(), (uint32_t)image.size())) << name;
    before.ExpectUnchanged(name);
    // The loader refuses on its own too, whoever calls it.
    LoadPsidImage(&test_engine, image.data(), (uint32_t)image.size());
    before.ExpectUnchanged(name);
  }

  // The tune plays on as if nothing had been offered: the same samples as
  // an undisturbed run of eight blocks.
  const std::vector<int16_t> rest = Render(4);
  disturbed.insert(disturbed.end(), rest.begin(), rest.end());
  EXPECT_EQ(8, Peek(0xF0));
  ASSERT_TRUE(OpenFile("good_tone.sid"));
  EXPECT_EQ(Render(8), disturbed);
  EXPECT_TRUE(HasSound(disturbed));
}

// --------------------------------------------------------------- loaded

struct Loaded {
  const char *name;
  uint16_t load_address, init_address, play_address;
  uint8_t song_count, default_song;
  uint16_t data_size;
  uint32_t kept_size;
};

// play_address is the header's: every one here is nonzero, so discovery
// runs no code; init does, so memory is compared after a reset, which
// places the kept copy alone.
const Loaded kLoaded[] = {
    {"good_tone.sid", 0x1000, 0x1000, 0x101A, 1, 1, 34, 34},
    {"offset_fe_load_address_at_end.sid", 0x1000, 0x1000, 0x1003, 1, 1, 0, 0},
    {"offset_high_byte_set.sid", 0x1000, 0x1000, 0x101A, 1, 1, 34, 34},
    {"offset_00_inside_header.sid", 0x5350, 0x2000, 0x2000, 1, 1, 0x7A, 0x7A},
    {"no_data.sid", 0x1000, 0x1000, 0x1000, 1, 1, 0, 0},
    {"load_ffff_with_data.sid", 0xFFFF, 0xFFFF, 0xFFFF, 1, 1, 1, 1},
    {"load_f000_8k.sid", 0xF000, 0xF000, 0xF000, 1, 1, 4096, 4096},
    {"oversize_load_0000.sid", 0x0000, 0x1000, 0x1006, 1, 1, 0, 65536},
    {"songs_256_start_0.sid", 0x1000, 0x1000, 0x1002, 0, 0, 3, 3},
    {"magic_not_psid.sid", 0x1000, 0x1000, 0x101A, 1, 1, 34, 34},
    {"texts_without_zero.sid", 0x1000, 0x1000, 0x1000, 1, 1, 1, 1},
};

TEST(HostileLoaded, FieldsKeptCopyAndMemoryAreExactlyTheBytesThatFit) {
  for (const Loaded &t : kLoaded) {
    SCOPED_TRACE(t.name);
    const std::vector<uint8_t> image = ReadImage(t.name);
    ASSERT_TRUE(OpenFile(t.name));
    EXPECT_EQ(t.load_address, tune_info.load_address);
    EXPECT_EQ(t.init_address, tune_info.init_address);
    EXPECT_EQ(t.play_address, tune_info.play_address);
    EXPECT_EQ(t.song_count, tune_info.song_count);
    EXPECT_EQ(t.default_song, tune_info.default_song);
    EXPECT_EQ(t.data_size, tune_info.data_size);
    ASSERT_EQ(t.kept_size, kept_image.size);
    EXPECT_EQ(t.load_address, kept_image.load_address);

    const uint8_t *data = image.data() + image[0x07] + 2;
    EXPECT_TRUE(std::equal(data, data + t.kept_size, kept_image.data));
    // A reset leaves the kept data alone in memory, and nothing that did not
    // fit below $10000 anywhere (no wrap to $0000).
    ResetMachine(&test_engine);
    for (uint32_t address = 0; address < 0x10000; address++) {
      const uint32_t at = address - t.load_address;
      const uint8_t expected = address >= t.load_address && at < t.kept_size ? data[at] : 0;
      ASSERT_EQ(expected, Peek(address)) << "at $" << std::hex << address;
    }
  }
}

// PlayerOpen takes what PlayerValidateImage takes; the calls of our own
// (PlayerLoad, QuavetteEngineLoad) take PSID images only, and
// QuavetteCheckImage says why they refuse the others. A refusal keeps the
// tune in play.
TEST(HostileLoaded, OurLoadCallsTakePsidImagesOnlyAndSayWhy) {
  std::vector<uint8_t> rsid = ReadImage("good_tone.sid");
  std::memcpy(rsid.data(), "RSID", 4);
  const std::string text = "# A text file, longer than a PSID header\n" + std::string(200, '.');
  struct Case {
    const char *what;
    std::vector<uint8_t> image;
    uint8_t kind;
  } cases[] = {
      {"a PSID tune", ReadImage("good_tone.sid"), QuavetteImagePsid},
      {"another magic", ReadImage("magic_not_psid.sid"), QuavetteImageNotPsid},
      {"a text file", std::vector<uint8_t>(text.begin(), text.end()), QuavetteImageNotPsid},
      {"an RSID tune", rsid, QuavetteImageRsid},
      {"PSID cut inside its header", ReadImage("cut_75_inside_copyright.sid"), QuavetteImageTruncated},
      {"nothing", {}, QuavetteImageNotPsid},
  };
  std::vector<uint8_t> memory(QuavetteEngineSize() + QuavetteEngineAlignment);
  void *aligned = memory.data() + (QuavetteEngineAlignment - (uintptr_t)memory.data() % QuavetteEngineAlignment);
  QuavetteEngine *engine = QuavetteEngineInit(aligned);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t size = (uint32_t)c.image.size();
    EXPECT_EQ(c.kind, QuavetteCheckImage(c.image.data(), size));
    ASSERT_TRUE(OpenFile("good_tone.sid"));
    PlayerRender(std::vector<int16_t>(100).data(), 100);
    const uint8_t expected = c.kind == QuavetteImagePsid ? QuavetteLoaded : QuavetteLoadRefused;
    EXPECT_EQ(expected, PlayerLoad(c.image.data(), size));
    EXPECT_EQ(expected, QuavetteEngineLoad(engine, c.image.data(), size));
    if (expected == QuavetteLoadRefused) EXPECT_EQ(100u, PlayerPosition());  // the song in play goes on
  }
  // What PlayerOpen loads is unchanged: the magic is not its concern.
  EXPECT_TRUE(OpenFile("magic_not_psid.sid"));
}

TEST(HostileLoaded, HeaderTextsOfThirtyTwoBytesArriveWhole) {
  ASSERT_TRUE(OpenFile("texts_without_zero.sid"));
  EXPECT_EQ(std::string(32, 'N'), std::string(tune_info.name, 32));
  EXPECT_EQ(std::string(32, 'A'), std::string(tune_info.author, 32));
  EXPECT_EQ(std::string(32, 'C'), std::string(tune_info.copyright, 32));
}

TEST(HostileLoaded, SongCountZeroAndStartSongZeroGiveInitSongIndex255) {
  ASSERT_TRUE(OpenFile("songs_256_start_0.sid"));
  EXPECT_EQ(0xFF, Peek(0xF0));
}

TEST(HostileLoaded, IgnoredOffsetHighByteAndMagicPlayLikeTheWellFormedTune) {
  ASSERT_TRUE(OpenFile("good_tone.sid"));
  const std::vector<int16_t> reference = Render(RingSegments);
  ASSERT_TRUE(HasSound(reference));
  for (const char *name : {"offset_high_byte_set.sid", "magic_not_psid.sid"}) {
    ASSERT_TRUE(OpenFile(name)) << name;
    EXPECT_EQ(Render(RingSegments), reference) << name;
  }
}

TEST(HostileLoaded, NoDataAndDataInsideTheHeaderMeetBrkAndStaySilent) {
  for (const char *name : {"no_data.sid", "offset_00_inside_header.sid",
                           "offset_fe_load_address_at_end.sid"}) {
    SCOPED_TRACE(name);
    // An open resets with the previous tune's data in place; without one,
    // memory holds nothing but what these images place.
    kept_image.size = 0;
    kept_image.load_address = 0;
    ASSERT_TRUE(OpenFile(name));
    EXPECT_EQ(0x0000, machine_state.pc);  // BRK on zero memory
    const std::vector<int16_t> samples = Render(RingSegments);
    EXPECT_EQ(0x0000, machine_state.pc);
    EXPECT_FALSE(HasSound(samples));
  }
}

TEST(HostileLoaded, CodeNeverRunsFromBytesCutAtFFFF) {
  // load_ffff_with_data.sid would set the volume from $0000 if the cut data
  // had wrapped; only the RTS at $FFFF exists.
  ASSERT_TRUE(OpenFile("load_ffff_with_data.sid"));
  EXPECT_EQ(0x0001, machine_state.pc);
  Render(4);
  EXPECT_EQ(0, sid_state.registers[24]);
}

// ------------------------------------------------------ routine addresses

TEST(HostileRoutines, InitAtZeroOrOneRunsNoInstruction) {
  for (const char *name : {"init_0000.sid", "init_0001.sid"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(OpenFile(name));
    EXPECT_EQ(tune_info.init_address, machine_state.pc);
    EXPECT_EQ(0xFD, machine_state.s);  // the two zero bytes pushed, nothing pulled
    EXPECT_EQ(0, Peek(0xF0));
    Render(RingSegments);
    EXPECT_EQ(RingSegments, Peek(0xF0));  // the play routine is unaffected
  }
}

TEST(HostileRoutines, PlayAddressOneOrDiscoveredZeroRunsNoPlayCode) {
  for (const char *name : {"play_0001.sid", "play_0000_vector_empty.sid"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(OpenFile(name));
    const std::vector<uint8_t> memory(machine_state.memory, machine_state.memory + 0x10000);
    const std::vector<int16_t> samples = Render(RingSegments);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), machine_state.memory));
    EXPECT_EQ(0x21, sid_state.registers[4]);  // the tone init set up
    EXPECT_TRUE(HasSound(samples));
  }
  // play_0000_vector_empty.sid, the last one opened:
  EXPECT_EQ(0x0000, tune_info.play_address);
  EXPECT_EQ(2, Peek(0xF1));  // discovery's init run, then the song's
}

TEST(HostileRoutines, IrqHandlerThatJumpsIntoTheMissingRomReturnsAtBrk) {
  ASSERT_TRUE(OpenFile("play_0000_vector_to_rom.sid"));
  EXPECT_EQ(0x100B, tune_info.play_address);
  for (int frame = 1; frame <= 3; frame++) {
    Render(1);
    EXPECT_EQ(0x0000, machine_state.pc);
    EXPECT_EQ(frame, Peek(0xF0));
  }
}

// ------------------------------------------------ routines that never end

TEST(HostileRoutines, EndlessInitIsCutOffAndPlayStillRuns) {
  struct Case {
    const char *name;
    uint16_t pc_low, pc_high;  // where the cut-off leaves PC
  };
  for (const Case &c : {Case{"init_jumps_to_itself.sid", 0x1000, 0x1000},
                        Case{"waits_for_sid_register.sid", 0x100A, 0x100D},
                        Case{"jsr_recursion_endless.sid", 0x1000, 0x1000}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenFile(c.name));
    EXPECT_GE(machine_state.pc, c.pc_low);
    EXPECT_LE(machine_state.pc, c.pc_high);
    for (int frame = 1; frame <= 4; frame++) {
      Render(1);
      EXPECT_EQ(0x0001, machine_state.pc);
      EXPECT_EQ(0xFF, machine_state.s);
      EXPECT_EQ(frame, Peek(0xF0));
    }
  }
}

TEST(HostileRoutines, WaitOnTheSoundChipNeverSeesItsOwnStores) {
  ASSERT_TRUE(OpenFile("waits_for_sid_register.sid"));
  EXPECT_EQ(0, Peek(0xD41B));  // the store went to the chip, not to memory
  EXPECT_EQ(0x81, sid_state.registers[18]);
}

TEST(HostileRoutines, EndlessRecursionStopsTheStackPointerAtTheBottom) {
  ASSERT_TRUE(OpenFile("jsr_recursion_endless.sid"));
  EXPECT_EQ(0x00, machine_state.s);
  // JSR $1000 pushes $10 then $02 from $01FD down; once S is at $00 every
  // push lands on $0100, the last one a low byte.
  for (uint32_t address = 0x0101; address <= 0x01FD; address++) {
    ASSERT_EQ(address & 1 ? 0x10 : 0x02, Peek(address)) << std::hex << address;
  }
  EXPECT_EQ(0x02, Peek(0x0100));
  EXPECT_EQ(0, Peek(0x00FF));  // nothing below the stack page
}

// Passes of counting_loop.sid's 11-instruction loop in one call starting
// from `count`, cut off after `limit` instructions. A pass that is cut off
// has already stored the bytes it reached (the low byte after its 4th
// instruction, the middle after its 7th, the high after its 10th).
uint32_t CountAfterOneCall(uint32_t count, uint32_t limit) {
  const uint32_t passes = limit / 11, rest = limit % 11;
  const uint32_t done = (count + passes) & 0xFFFFFF;
  const uint32_t next = (done + 1) & 0xFFFFFF;
  uint32_t result = done;
  if (rest >= 4) result = (result & 0xFFFF00) | (next & 0x0000FF);
  if (rest >= 7) result = (result & 0xFF00FF) | (next & 0x00FF00);
  if (rest >= 10) result = next;
  return result;
}

TEST(HostileRoutines, EveryCallStopsAfterExactlyTheInstructionBound) {
  ASSERT_TRUE(OpenFile("counting_loop.sid"));
  auto count = [] { return (uint32_t)(Peek(0xF0) | Peek(0xF1) << 8 | Peek(0xF2) << 16); };
  uint32_t expected = CountAfterOneCall(0, CpuCallInstructionLimit);
  EXPECT_EQ(expected, count());
  for (int frame = 0; frame < 3; frame++) {
    Render(1);
    expected = CountAfterOneCall(expected, CpuCallInstructionLimit);
    EXPECT_EQ(expected, count());  // a bound per call, not per tune
  }
}

TEST(HostileRoutines, RecursionDeeperThanTheStackEndsOnAMismatchedReturn) {
  ASSERT_TRUE(OpenFile("jsr_recursion_255_deep.sid"));
  // 510 bytes pushed onto 254 free ones: the pairs below $0100 all fell on
  // $0100, so the first RTS pulls $10 (a high byte) from $0101 as low and $05
  // from $0102 as high, goes to $0511, meets BRK there and ends the call.
  EXPECT_EQ(0x0000, machine_state.pc);
  EXPECT_EQ(1, Peek(0xF0));  // only the deepest level got to count
  EXPECT_EQ(0x02, machine_state.s);
}

// ----------------------------------------------------------- stack abuse

TEST(HostileStack, PullsPastTheTopKeepReadingTheZeroAt01FF) {
  ASSERT_TRUE(OpenFile("pulls_past_01ff.sid"));
  EXPECT_EQ(0x0001, machine_state.pc);
  EXPECT_EQ(0x00, Peek(0xF0));
  EXPECT_EQ(0xFF, Peek(0xF1));
  EXPECT_EQ(0xFF, machine_state.s);
}

TEST(HostileStack, PushesPastTheBottomStayOnTheStackPage) {
  ASSERT_TRUE(OpenFile("pushes_past_0100.sid"));
  EXPECT_EQ(0x0001, machine_state.pc);
  EXPECT_EQ(0x00, Peek(0xF0));  // S stopped at $00 rather than wrapping
  for (uint32_t address = 0x0100; address <= 0x01FD; address++) {
    ASSERT_EQ(0xAA, Peek(address)) << std::hex << address;
  }
  for (uint32_t address = 0x0000; address < 0x0100; address++) {
    if (address == 0xF0) continue;
    ASSERT_EQ(0, Peek(address)) << std::hex << address;
  }
}

TEST(HostileStack, OverwrittenReturnAddressIsFollowedOnceThenTheCallEnds) {
  ASSERT_TRUE(OpenFile("stack_return_hijacked.sid"));
  EXPECT_EQ(0x0001, machine_state.pc);
  EXPECT_EQ(1, Peek(0xF0));
  Render(1);  // the same code as the play routine returns normally
  EXPECT_EQ(0x0001, machine_state.pc);
  EXPECT_EQ(2, Peek(0xF0));
}

TEST(HostileStack, StackPageOfFFReturnsThroughFFFFToZero) {
  ASSERT_TRUE(OpenFile("stack_page_filled_ff.sid"));
  EXPECT_EQ(0x0000, machine_state.pc);  // $FFFF + 1 wraps
  for (uint32_t address = 0x0100; address <= 0x01FF; address++) {
    ASSERT_EQ(0xFF, Peek(address)) << std::hex << address;
  }
  Render(1);  // each call pushes its own zero bytes again
  EXPECT_EQ(0x0001, machine_state.pc);
  EXPECT_EQ(1, Peek(0xF0));
}

// ------------------------------------------------------ odd code paths

TEST(HostileCode, SelfModifyingCodeRunsTheBytesAsJustWritten) {
  ASSERT_TRUE(OpenFile("self_modifying.sid"));
  EXPECT_EQ(0x0001, machine_state.pc);  // the endless JMP became RTS in time
  EXPECT_EQ(0x60, Peek(0x1008));
  EXPECT_EQ(1, Peek(0xF0));
  Render(5);
  EXPECT_EQ(5, Peek(0x1010));
  EXPECT_EQ(5, sid_state.registers[1]);
  ResetMachine(&test_engine);  // every song start begins from the untouched image
  EXPECT_EQ(0x4C, Peek(0x1008));
  EXPECT_EQ(0x00, Peek(0x1010));
}

TEST(HostileCode, PlayEndingWithRtiReturnsAndKeepsItsFlags) {
  ASSERT_TRUE(OpenFile("play_ends_with_rti.sid"));
  for (int frame = 1; frame <= 3; frame++) {
    Render(1);
    EXPECT_EQ(0x0001, machine_state.pc);
    EXPECT_EQ(0xFF, machine_state.s);
    EXPECT_EQ(FlagC | FlagD, machine_state.p);
    EXPECT_EQ(frame, Peek(0xF0));
  }
}

TEST(HostileCode, UndefinedOpcodesAreSkippedOneByteAtATime) {
  ASSERT_TRUE(OpenFile("undefined_opcodes.sid"));
  EXPECT_EQ(0x0001, machine_state.pc);
  EXPECT_EQ(1, Peek(0xF0));
}

TEST(HostileCode, AddressesWrapInsideTheirSpace) {
  ASSERT_TRUE(OpenFile("runs_past_ffff.sid"));
  EXPECT_EQ(0x5A, Peek(0x0000));  // STA at $FFFF took its operand from $0000/$0001
  EXPECT_EQ(0x0000, machine_state.pc);

  ASSERT_TRUE(OpenFile("addressing_wraps.sid"));
  EXPECT_EQ(0x5A, Peek(0x0001));  // $FF,X
  EXPECT_EQ(0x00, Peek(0x0101));
  EXPECT_EQ(0x77, Peek(0x2001));  // ($FF),Y through $FF/$00
  EXPECT_EQ(0x66, Peek(0x0002));  // $FFFF,Y
}

TEST(HostileSound, MixPastFullScaleStopsAtTheRails) {
  ASSERT_TRUE(OpenFile("filter_past_full_scale.sid"));
  const std::vector<int16_t> samples = Render(RingSegments);
  // Wrapped modulo 2^16, the peaks would turn into samples of the other
  // sign and hardly any would sit exactly on the rails.
  const int at_top = (int)std::count(samples.begin(), samples.end(), (int16_t)32767);
  const int at_bottom = (int)std::count(samples.begin(), samples.end(), (int16_t)-32768);
  EXPECT_GT(at_top, (int)samples.size() / 5);
  EXPECT_GT(at_bottom, (int)samples.size() / 5);
}

// ------------------------------------------------------- the renderer

struct RenderRun {
  int exit_code = -1;
  std::string error;
};

std::string Scratch(const std::string &name) {
  return (fs::path(QUAVETTE_HOSTILE_SCRATCH) / name).string();
}

// On the library's defaults (the simple machine, the plain chip), which the
// cases compare the renders with.
RenderRun RunRenderer(const std::string &arguments, const std::string &stem) {
  const std::string err = Scratch(stem + ".err");
  const std::string command = std::string("\"") + QUAVETTE_RENDER_TOOL + "\" --machine simple --chip plain " + arguments +
                              " 2>\"" + err + "\"";
  const int status = std::system(command.c_str());
  RenderRun run;
  EXPECT_TRUE(WIFEXITED(status)) << command << " ended by a signal";
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  std::ifstream in(err);
  run.error.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

int Lines(const std::string &text) { return (int)std::count(text.begin(), text.end(), '\n'); }

bool IsRefused(const std::string &name) {
  for (const char *r : kRefused) {
    if (name == r) return true;
  }
  return false;
}

bool IsRefusedByRenderer(const std::string &name) {
  for (const char *r : kRefusedByRenderer) {
    if (name == r) return true;
  }
  return IsRefused(name);
}

std::vector<std::string> AllImages() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(kHostileDir / "images")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostileIndex, EveryImageHasOneIndexLine) {
  std::ifstream in(kHostileDir / "INDEX");
  std::set<std::string> listed;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    listed.insert(line.substr(0, line.find(':')));
  }
  const std::vector<std::string> images = AllImages();
  EXPECT_EQ(std::set<std::string>(images.begin(), images.end()), listed);
}

class HostileRender : public testing::TestWithParam<std::string> {};

// Two seconds of every image: a refused one fails with one line naming the
// file and writes nothing; every other one gives exactly two seconds of
// stereo with equal channels, sample for sample what the player renders,
// endless routines included.
TEST_P(HostileRender, RefusesWithOneLineOrRendersTwoSeconds) {
  const std::string name = GetParam();
  const std::string stem = fs::path(name).stem().string();
  const std::string wav = Scratch(stem + ".wav");
  std::remove(wav.c_str());
  const RenderRun run = RunRenderer("-t 2 -o \"" + wav + "\" \"" +
                                  (kHostileDir / "images" / name).string() + "\"",
                              stem);
  std::ifstream out(wav, std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(out), {});

  if (IsRefusedByRenderer(name)) {
    EXPECT_EQ(1, run.exit_code);
    EXPECT_EQ(1, Lines(run.error)) << run.error;
    EXPECT_EQ(0u, run.error.rfind("quavette-render: ", 0)) << run.error;
    EXPECT_NE(std::string::npos, run.error.find(name)) << run.error;
    EXPECT_FALSE(fs::exists(wav));
    return;
  }
  EXPECT_EQ(0, run.exit_code) << run.error;
  // A play routine cut off by the bound 50 frames in a row ends the song
  // there, with a warning; every other image gives the two seconds.
  const bool stuck = run.error.find("instruction bound on 50 calls in a row") != std::string::npos;
  const uint32_t frames = stuck ? 50 * FrameSamples : 2 * SampleRate;
  ASSERT_EQ(44u + frames * 4, bytes.size()) << run.error;
  // The file holds the samples the player makes of this image, in order.
  ASSERT_TRUE(OpenFile(name));
  const std::vector<int16_t> samples = Render(frames / FrameSamples);
  for (uint32_t i = 0; i < frames; i++) {
    const uint8_t *frame = bytes.data() + 44 + 4 * i;
    const int16_t left = (int16_t)(frame[0] | frame[1] << 8);
    const int16_t right = (int16_t)(frame[2] | frame[3] << 8);
    ASSERT_EQ(samples[i], left) << "frame " << i;
    ASSERT_EQ(left, right) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, HostileRender, testing::ValuesIn(AllImages()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           std::string id = fs::path(info.param).stem().string();
                           for (char &c : id) {
                             if (!std::isalnum((unsigned char)c)) c = '_';
                           }
                           return id;
                         });

// The compatible machine takes the same untrusted images: each accepted
// one plays, its calls cut off by the bound where they never return, and
// a seek back to the start gives the same samples again.
TEST(HostileCompatible, EveryAcceptedImagePlaysAndSeeksBackExactly) {
  PlayerSetMachine(PlayerMachineCompatible);
  for (const std::string &name : AllImages()) {
    SCOPED_TRACE(name);
    if (!OpenFile(name)) continue;
    const std::vector<int16_t> first = Render(20);
    EXPECT_EQ(PlayerPosition(), 20u * FrameSamples);
    PlayerSeek(0);
    EXPECT_TRUE(Render(20) == first);
  }
  PlayerSetMachine(PlayerMachineSimple);
}

TEST(HostileRenderInfo, TextsOfThirtyTwoBytesShowWholeAndNoMore) {
  const std::string out = Scratch("texts_info.txt");
  const RenderRun run = RunRenderer(
      "--info \"" + (kHostileDir / "images" / "texts_without_zero.sid").string() + "\" >\"" +
          out + "\"",
      "texts_info");
  EXPECT_EQ(0, run.exit_code) << run.error;
  std::ifstream in(out);
  const std::string info(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(std::string::npos, info.find(" Name :\t\t" + std::string(32, 'N') + "\n")) << info;
  EXPECT_NE(std::string::npos, info.find(" Author :\t" + std::string(32, 'A') + "\n")) << info;
  EXPECT_NE(std::string::npos, info.find(" Released :\t" + std::string(32, 'C') + "\n"))
      << info;
}

}  // namespace
