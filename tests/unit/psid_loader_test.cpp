// Reading PSID images: the header fields and their byte order, the data
// block and its own load address, the kept copy that every reset places
// again, play-address discovery, and the images the loader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>

#include "cpu/decoding.h"
#include "psid_fixture.h"

namespace {

using fixture::Build;
using fixture::Psid;
// A reference to the one global machine, so what a test writes through it is what the loader and
// the reset work on.
MachineState &m = machine_state;

// The machine, the kept copy and the tune info are globals that outlive a test, so each test
// starts by clearing them.
class PsidLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::BareMachine(); }
};

// The loader alone, on the machine as it is: no init runs but discovery's.
void Load(const std::vector<uint8_t> &image) {
  LoadPsidImage(&test_engine, image.data(), (uint32_t)image.size());
}

// Steps of 7 make each byte differ from its neighbours, so data placed one byte off fails the
// comparison. From 0x21 the bytes run 0x21, 0x28, 0x2F; the pattern repeats after 256 bytes.
std::vector<uint8_t> Bytes(size_t count, uint8_t first) {
  std::vector<uint8_t> data(count);
  for (size_t i = 0; i < count; i++) data[i] = (uint8_t)(first + i * 7);
  return data;
}

TEST_F(PsidLoaderTest, VersionOneAndTwoImagesLoadTheirFields) {
  struct Case {
    const char *what;
    uint16_t version;
    uint8_t offset;
    uint16_t load, init, play, songs, start_song;
    size_t data_size;
  } cases[] = {
      {"version 1, data at 0x76", 1, 0x76, 0x1000, 0x1003, 0x1006, 3, 2, 300},
      {"version 2, data at 0x7C", 2, 0x7C, 0xC000, 0xC123, 0xC456, 1, 1, 16},
      // The shape of the built-in tune: 3543 bytes, $17D0 to $2528.
      {"version 2, 3417 bytes at $17D0", 2, 0x7C, 0x17D0, 0x17DC, 0x1806, 1, 1, 3417},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from cleared memory, so the zero bytes checked around the data belong to
    // this load alone.
    fixture::BareMachine();
    Psid p;
    p.version = c.version;
    p.data_offset = c.offset;
    p.load = c.load;
    p.init = c.init;
    p.play = c.play;
    p.songs = c.songs;
    p.start_song = c.start_song;
    p.data = Bytes(c.data_size, 0x21);
    const std::vector<uint8_t> image = Build(p);
    Load(image);

    EXPECT_EQ(test_engine.info->load_address, c.load);
    EXPECT_EQ(test_engine.info->init_address, c.init);
    EXPECT_EQ(test_engine.info->play_address, c.play);
    EXPECT_EQ(test_engine.info->song_count, c.songs);
    EXPECT_EQ(test_engine.info->default_song, c.start_song);
    EXPECT_EQ(test_engine.info->data_size, c.data_size);
    EXPECT_EQ(kept_image.size, c.data_size);
    EXPECT_EQ(kept_image.load_address, c.load);
    ASSERT_NE(kept_image.data, nullptr);
    EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), kept_image.data));
    EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), m.memory + c.load));
    // The bytes just before and just after the block must still be zero, which catches a copy that
    // starts early or runs one byte too long.
    EXPECT_EQ(m.memory[c.load - 1], 0);
    EXPECT_EQ(m.memory[c.load + c.data_size], 0);
  }
  // The info still holds the last case here, so the built-in tune's shape must stay last in the
  // table: $17D0 + 3417 - 1 = $2528.
  EXPECT_EQ(test_engine.info->load_address + test_engine.info->data_size - 1, 0x2528);
}

TEST_F(PsidLoaderTest, FieldsTheLoaderDoesNotReadChangeNothing) {
  Psid p;
  p.data = Bytes(40, 0x90);
  const std::vector<uint8_t> plain = Build(p);

  Psid odd = p;
  odd.data_offset_high = 0x01;  // offset 0x017C is read as 0x7C
  odd.header_load = 0xC000;     // the data block's own address wins
  odd.speed = 0xFFFFFFFF;
  odd.version = 0x4242;
  std::memcpy(odd.magic, "RSID", 4);
  std::vector<uint8_t> image = Build(odd);
  image[0x77] = 0xFF;  // version-2 flags

  Load(plain);
  TuneInfo expected;
  std::memcpy(&expected, &test_engine.info, sizeof expected);
  // A copy of all 65536 bytes, so that a stray write anywhere in memory shows up, not just one
  // inside the tune.
  std::vector<uint8_t> expected_memory(m.memory, m.memory + 65536);

  fixture::BareMachine();
  Load(image);
  EXPECT_EQ(std::memcmp(&expected, &test_engine.info, sizeof expected), 0);
  EXPECT_TRUE(std::equal(expected_memory.begin(), expected_memory.end(), m.memory));
  EXPECT_EQ(m.memory[0x1000], 0x90) << "the load-address bytes are not tune data";
  // $C000 is the load address given in the odd header. A zero there shows that the data did not go
  // to that address.
  EXPECT_EQ(m.memory[0xC000], 0);
}

// The 16-bit header fields are cut to 8 bits and not clamped: 0x0100 songs become a count of 0,
// 0x01FF become 255, and a start song of 0xFF03 becomes 3. Code that uses the count or the default
// song has to expect 0.
TEST_F(PsidLoaderTest, SongFieldsKeepTheirLowByte) {
  struct Case {
    uint16_t songs, start_song;
    uint8_t song_count, default_song;
  } cases[] = {{0x0100, 0x0102, 0, 2}, {0x01FF, 0x0000, 255, 0}, {0x0003, 0xFF03, 3, 3}};
  for (const Case &c : cases) {
    Psid p;
    p.songs = c.songs;
    p.start_song = c.start_song;
    Load(Build(p));
    EXPECT_EQ(test_engine.info->song_count, c.song_count);
    EXPECT_EQ(test_engine.info->default_song, c.default_song);
  }
}

TEST_F(PsidLoaderTest, AnImageEndingAfterItsLoadAddressPlacesNothing) {
  Psid p;
  p.data_offset = 0x76;
  const std::vector<uint8_t> image = Build(p);
  // 0x76 header bytes and the two bytes of the load address make 0x78. The check makes sure the
  // builder added no data, as the test would otherwise prove nothing.
  ASSERT_EQ(image.size(), 0x78u);
  Load(image);
  EXPECT_EQ(test_engine.info->data_size, 0);
  EXPECT_EQ(kept_image.size, 0u);
  EXPECT_EQ(test_engine.info->load_address, 0x1000);
  for (int a = 0; a < 65536; a++) ASSERT_EQ(m.memory[a], 0) << a;
}

// A text of 32 characters fills its field and leaves no room for a zero byte, so the strings are
// built with an explicit length; reading up to a terminator would run into the next bytes. A
// shorter text is padded with zeros: 5 letters and 27 zeros.
TEST_F(PsidLoaderTest, TextsArriveWholeWithoutATerminator) {
  Psid p;
  p.name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  p.author = "abcdefghijklmnopqrstuvwxyz!?#$%&";
  p.copyright = "short";
  Load(Build(p));
  EXPECT_EQ(std::string(test_engine.info->name, 32), p.name);
  EXPECT_EQ(std::string(test_engine.info->author, 32), p.author);
  EXPECT_EQ(std::string(test_engine.info->copyright, 32), std::string("short") + std::string(27, '\0'));
}

// The first tune covers $1000 to $10FF and the second $1080 to $109F, inside it. This shows two
// things apart: a load writes only its own bytes, and a reset clears memory before it places the
// kept copy.
TEST_F(PsidLoaderTest, ASecondLoadReplacesTheKeptCopyAndAResetClearsTheOldTune) {
  Psid first;
  first.load = 0x1000;
  first.data = Bytes(0x100, 0x11);
  Load(Build(first));

  Psid second;
  second.load = 0x1080;
  second.data = Bytes(0x20, 0x55);
  // At this point the kept copy is still the first tune, so the reset puts that one back. The load
  // after it replaces the copy but does not clear memory.
  ResetMachine(&test_engine);  // as the player opens: reset, then load
  Load(Build(second));

  // The reset placed the first tune again; the second lies over part of it.
  EXPECT_EQ(m.memory[0x1000], first.data[0]);
  EXPECT_EQ(m.memory[0x10FF], first.data[0xFF]);
  EXPECT_EQ(m.memory[0x1080], second.data[0]);
  EXPECT_EQ(kept_image.size, 0x20u);
  EXPECT_EQ(kept_image.load_address, 0x1080u);
  EXPECT_TRUE(std::equal(second.data.begin(), second.data.end(), kept_image.data));

  ResetMachine(&test_engine);
  // Now the second tune is the kept copy. What was left of the first on both sides of it, $1000 to
  // $107F and $10A0 to $10FF, must be gone.
  for (int a = 0x1000; a < 0x1080; a++) ASSERT_EQ(m.memory[a], 0) << a;
  EXPECT_TRUE(std::equal(second.data.begin(), second.data.end(), m.memory + 0x1080));
  for (int a = 0x10A0; a < 0x1100; a++) ASSERT_EQ(m.memory[a], 0) << a;
}

// Everything a run can change is made dirty first: a byte of the tune, a byte outside it, the
// processor registers and the chip. The reset must then restore the first from the kept copy and
// bring the rest to its starting values.
TEST_F(PsidLoaderTest, ResetPlacesTheKeptCopyAndLeavesTheTuneInfo) {
  Psid p;
  p.load = 0x2000;
  p.data = Bytes(64, 0x40);
  Load(Build(p));
  TuneInfo before;
  std::memcpy(&before, &test_engine.info, sizeof before);
  m.memory[0x2000] = 0xEE;  // the tune's own variables, changed by a run
  m.memory[0x3000] = 0xEE;
  m.a = m.x = m.y = m.p = 0x12;
  m.s = 0x34;
  m.pc = 0x5678;
  sid_state.registers[24] = 0x0F;
  sid_state.voices[1].noise_shift = 5;

  ResetMachine(&test_engine);
  EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), m.memory + 0x2000));
  // $3000 lies outside the tune's $2000 to $203F, so nothing is copied over it and only the
  // clearing of memory can make it zero.
  EXPECT_EQ(m.memory[0x3000], 0);
  // The OR is zero only when all four values are zero.
  EXPECT_EQ(m.a | m.x | m.y | m.p, 0);
  EXPECT_EQ(m.s, 0xFF);
  EXPECT_EQ(m.pc, 0);
  EXPECT_EQ(sid_state.registers[24], 0);
  for (const SidVoice &v : sid_state.voices) EXPECT_EQ(v.noise_shift, 0xFFFFFFu);
  EXPECT_EQ(std::memcmp(&before, &test_engine.info, sizeof before), 0);
}

// An init routine that records A, counts its runs and sets the IRQ vector.
std::vector<uint8_t> InitSettingVector(uint8_t low, uint8_t high) {
  // INC counts up from the zero that the reset left in $31, so the byte afterwards holds the
  // number of runs. The two parameters go to $0314 and $0315, low byte first as the 6502 stores
  // addresses.
  return {
      0x85, 0x30,        // $1000 STA $30      A on entry
      0xE6, 0x31,        // $1002 INC $31      runs
      0xA9, low,         // $1004 LDA #low
      0x8D, 0x14, 0x03,  // $1006 STA $0314
      0xA9, high,        // $1009 LDA #high
      0x8D, 0x15, 0x03,  // $100B STA $0315
      0x60,              // $100E RTS
  };
}

// A play address of 0 makes the loader run init and read the vector it leaves: 0x34 at $0314 and
// 0x12 at $0315 give $1234. The traces of that run stay in memory, so init's later run does not
// start from a clean machine unless a reset comes between.
TEST_F(PsidLoaderTest, PlayAddressZeroIsTakenFromTheIrqVectorAfterOneInitRun) {
  Psid p;
  p.play = 0;
  p.data = InitSettingVector(0x34, 0x12);
  Load(Build(p));
  EXPECT_EQ(test_engine.info->play_address, 0x1234);
  EXPECT_EQ(m.memory[0x31], 1) << "init ran once";
  EXPECT_EQ(m.memory[0x30], 0) << "with A = 0";
  EXPECT_EQ(m.memory[0x0314], 0x34) << "no reset after the run";

  ResetMachine(&test_engine);  // a later stop keeps the address found
  EXPECT_EQ(test_engine.info->play_address, 0x1234);
}

// Init runs here too, as the counter shows, but it writes zeros to the vector. The loader accepts
// that result: it does not run init a second time, and the play address remains 0.
TEST_F(PsidLoaderTest, PlayAddressStaysZeroWhenInitLeavesTheVectorEmpty) {
  Psid p;
  p.play = 0;
  p.data = InitSettingVector(0x00, 0x00);
  Load(Build(p));
  EXPECT_EQ(test_engine.info->play_address, 0);
  EXPECT_EQ(m.memory[0x31], 1);
}

// The same init as in the discovery tests, but the header names a play address. The counter and
// the vector staying zero show that the routine was not run.
TEST_F(PsidLoaderTest, ANonzeroPlayAddressRunsNoInit) {
  Psid p;
  p.play = 0x1003;
  p.data = InitSettingVector(0x34, 0x12);
  Load(Build(p));
  EXPECT_EQ(test_engine.info->play_address, 0x1003);
  EXPECT_EQ(m.memory[0x31], 0);
  EXPECT_EQ(m.memory[0x0314], 0);
}

// An image needs 0x76 header bytes, and the data offset plus two must not pass its end. Offset
// 0x74 ends at 0x76 and fits the shortest image, 0x75 would need 0x77; 0x7C needs 0x7E bytes and
// 0xFF needs 0x101. A refused load must leave the kept copy and the memory as the good tune set
// them.
TEST_F(PsidLoaderTest, ImagesTooShortAreRefusedAndThePreviousTuneStays) {
  Psid good;
  good.load = 0x1800;
  good.data = Bytes(100, 0x33);
  Load(Build(good));
  const uint8_t *kept_data = kept_image.data;
  TuneInfo info;
  std::memcpy(&info, &test_engine.info, sizeof info);
  std::vector<uint8_t> memory(m.memory, m.memory + 65536);

  struct Case {
    const char *what;
    size_t size;
    uint8_t offset;
    bool valid;
  } cases[] = {
      {"one byte short of the header", 0x75, 0x00, false},
      {"empty", 0, 0x00, false},
      {"the header, offset 0x74: load address in the header's last bytes", 0x76, 0x74, true},
      {"the header, offset 0x75: one load-address byte missing", 0x76, 0x75, false},
      {"version 2 offset, one byte of load address", 0x7D, 0x7C, false},
      {"version 2 offset, both bytes", 0x7E, 0x7C, true},
      {"offset 0xFF, 0x100 bytes", 0x100, 0xFF, false},
      {"offset 0xFF, 0x101 bytes", 0x101, 0xFF, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly `size` bytes on the heap, so a read past the end is caught.
    std::vector<uint8_t> image(c.size, 0x00);
    // Byte 7 is the low byte of the data offset. The size is tested first because the shortest
    // images do not have these bytes.
    if (c.size > 7) image[7] = c.offset;
    if (c.size > 0x0D) image[0x0C] = 0x10;  // a nonzero play address: no init run
    EXPECT_EQ(PlayerValidateImage(image.empty() ? nullptr : image.data(), (uint32_t)c.size), c.valid);
    // Accepted images are only validated, not loaded: a load would replace the good tune that the
    // refused cases after it are compared with.
    if (c.valid) continue;
    LoadPsidImage(&test_engine, image.empty() ? nullptr : image.data(), (uint32_t)c.size);
    EXPECT_EQ(std::memcmp(&info, &test_engine.info, sizeof info), 0);
    EXPECT_EQ(kept_image.data, kept_data);
    EXPECT_EQ(kept_image.size, 100u);
    EXPECT_EQ(kept_image.load_address, 0x1800u);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), m.memory));
  }
}

// The number of bytes placed is the smaller of the data's length and 0x10000 minus the load
// address: at $FFF0 only 0x10 of 0x20 bytes fit. The kept size can hold the full 0x10000, while
// the 16-bit data_size shows 0 for it, so a data_size of 0 does not mean an empty tune.
TEST_F(PsidLoaderTest, DataRunningPastFFFFIsCutThere) {
  struct Case {
    uint16_t load;
    size_t bytes;
    uint32_t placed;
  } cases[] = {
      {0xFFF0, 0x20, 0x10},
      {0xFFFF, 2, 1},
      {0x0000, 0x10000, 0x10000},  // the whole memory: data_size is 0 modulo 65536
      {0x0001, 0x10000, 0xFFFF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.load);
    fixture::BareMachine();
    Psid p;
    p.load = c.load;
    // With a nonzero play address the loader does not run init, which would execute pattern bytes
    // here and could change the memory being compared.
    p.play = 0x1003;
    p.data = Bytes(c.bytes, 0x01);
    Load(Build(p));
    EXPECT_EQ(kept_image.size, c.placed);
    EXPECT_EQ(test_engine.info->data_size, (uint16_t)c.placed);
    EXPECT_TRUE(std::equal(p.data.begin(), p.data.begin() + c.placed, m.memory + c.load));
    // When the data starts at $0000 that byte belongs to the tune, so only the other cases can
    // show that nothing wrapped round.
    if (c.load != 0) { EXPECT_EQ(m.memory[0], 0) << "nothing wraps to $0000"; }
    ResetMachine(&test_engine);  // places the kept copy again, within memory
    EXPECT_TRUE(std::equal(p.data.begin(), p.data.begin() + c.placed, m.memory + c.load));
  }
}

// Runs a routine as CpuCallRoutine does, one CpuStep at a time, noting
// whether it meets an undocumented opcode: tunes that rely on those (they
// are one-byte no-ops here) may loop for ever, and are cut off by the bound.
bool ReturnsUnlessUndocumented(uint16_t address, uint8_t a, bool &undocumented) {
  m.a = a;
  m.x = m.y = m.p = 0;
  m.s = 0xFF;
  m.pc = address;
  // The two zero bytes act as the return address. RTS takes it from the stack and adds one, so the
  // routine's last RTS leaves pc at 1, which the loop takes as its return.
  CpuPush(&machine_state, 0);
  CpuPush(&machine_state, 0);
  for (uint32_t i = 0; i < CpuCallInstructionLimit; i++) {
    if (m.pc <= 1) return true;
    // The opcode has to be looked up before the step, which moves pc on. The flag is only ever set
    // here, so it gathers what init and all play calls of one tune have met.
    if (InstructionTable[m.memory[m.pc]] == Undefined) undocumented = true;
    CpuStep(&machine_state);
  }
  // The loop tests pc before each step, so a return made by the very last step allowed is seen
  // only here.
  return m.pc <= 1;
}

TEST_F(PsidLoaderTest, TheSharedCorpusTunesLoadAndTheirRoutinesReturn) {
  const std::string root = std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes";
  std::vector<std::string> files;
  // A folder that cannot be opened adds no files, and an empty list skips the test instead of
  // failing it. Tunes are looked for exactly one folder below the root.
  if (DIR *top = opendir(root.c_str())) {
    while (dirent *d = readdir(top)) {
      if (d->d_name[0] == '.') continue;
      const std::string folder = root + "/" + d->d_name;
      if (DIR *sub = opendir(folder.c_str())) {
        while (dirent *f = readdir(sub)) {
          const std::string name = f->d_name;
          if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sid") == 0) {
            files.push_back(folder + "/" + name);
          }
        }
        closedir(sub);
      }
    }
    closedir(top);
  }
  if (files.empty()) GTEST_SKIP() << "no tunes under " << root;

  int undocumented_tunes = 0;
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(PlayerValidateImage(image.data(), (uint32_t)image.size()));
    fixture::BareMachine();
    Load(image);
    const uint32_t off = image[7];
    // The load address in the data block is little-endian, whereas the header's init address in
    // the next check is big-endian.
    EXPECT_EQ(test_engine.info->load_address, image[off] | image[off + 1] << 8);
    EXPECT_EQ(test_engine.info->init_address, image[0x0A] << 8 | image[0x0B]);
    const uint32_t n = (uint32_t)image.size() - off - 2;
    // The two address bytes are not data, and what would pass $FFFF is cut, so the expected size
    // is the smaller of the two lengths.
    EXPECT_EQ(kept_image.size, std::min<uint32_t>(n, 0x10000 - test_engine.info->load_address));

    bool undocumented = false;
    // Songs are numbered from 1 but init takes them from 0 in A, so default song 1 is passed as 0.
    bool returned = ReturnsUnlessUndocumented(test_engine.info->init_address, (uint8_t)(test_engine.info->default_song - 1),
                                              undocumented);
    // Memory is kept between the calls, so each play call goes on from the state the last one
    // left. If no play address was found it is 0, and the call counts as returned before its first
    // step.
    for (int frame = 0; frame < 50 && returned; frame++) {
      returned = ReturnsUnlessUndocumented(test_engine.info->play_address, 0, undocumented);
    }
    // Only a tune that met no undocumented opcode is held to returning; the others are counted and
    // reported below.
    EXPECT_TRUE(returned || undocumented) << "a routine of documented opcodes did not return";
    undocumented_tunes += !returned;
  }
  if (undocumented_tunes) {
    std::printf("%d of %zu corpus tunes loop on undocumented opcodes\n", undocumented_tunes, files.size());
  }
}

}  // namespace
