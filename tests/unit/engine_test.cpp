// The portable engine through its public calls: a song rendered in pieces
// of any size gives the samples of the frame timeline (a play call, then
// 882 samples, in turn); seeking lands exactly where a straight render
// would be; refused images and songs change nothing.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "psid_fixture.h"

namespace {

// Two songs; every frame moves all three voices and the cutoff and turns
// voice 1's gate on or off every fourth frame, so a sample in the wrong
// place, a register change latched at the wrong time or a missed envelope
// step shows in the output. The song index is where the frame count starts.
std::vector<uint8_t> BusyTune() {
  fixture::Psid p;
  p.songs = 2;
  p.init = 0x1000;
  p.play = 0x1032;
  p.data = {
      0x85, 0x40,        // $1000 STA $40      the song: where the count starts
      0xA9, 0x1F,        // $1002 LDA #$1F
      0x8D, 0x18, 0xD4,  // $1004 STA $D418    low-pass, volume 15
      0xA9, 0xF1,        // $1007 LDA #$F1
      0x8D, 0x17, 0xD4,  // $1009 STA $D417    resonance 15, voice 1 filtered
      0xA9, 0x41,        // $100C LDA #$41
      0x8D, 0x0B, 0xD4,  // $100E STA $D40B    voice 2 pulse, gate
      0xA9, 0x81,        // $1011 LDA #$81
      0x8D, 0x12, 0xD4,  // $1013 STA $D412    voice 3 noise, gate
      0xA9, 0x08,        // $1016 LDA #$08
      0x8D, 0x0A, 0xD4,  // $1018 STA $D40A    voice 2 pulse width $800
      0xA9, 0x22,        // $101B LDA #$22     attack 2, decay 2
      0x8D, 0x05, 0xD4,  // $101D STA $D405
      0x8D, 0x0C, 0xD4,  // $1020 STA $D40C
      0x8D, 0x13, 0xD4,  // $1023 STA $D413
      0xA9, 0xA4,        // $1026 LDA #$A4     sustain 10, release 4
      0x8D, 0x06, 0xD4,  // $1028 STA $D406
      0x8D, 0x0D, 0xD4,  // $102B STA $D40D
      0x8D, 0x14, 0xD4,  // $102E STA $D414
      0x60,              // $1031 RTS
      0xE6, 0x40,        // $1032 INC $40      a new frame
      0xA5, 0x40,        // $1034 LDA $40
      0x8D, 0x01, 0xD4,  // $1036 STA $D401    voice 1 rises
      0x8D, 0x16, 0xD4,  // $1039 STA $D416    and the cutoff with it
      0x0A,              // $103C ASL A
      0x8D, 0x08, 0xD4,  // $103D STA $D408    voice 2 twice as fast
      0x49, 0xFF,        // $1040 EOR #$FF
      0x8D, 0x0F, 0xD4,  // $1042 STA $D40F    voice 3 falls
      0xA5, 0x40,        // $1045 LDA $40
      0x29, 0x04,        // $1047 AND #$04
      0x4A,              // $1049 LSR A
      0x4A,              // $104A LSR A
      0x09, 0x20,        // $104B ORA #$20
      0x8D, 0x04, 0xD4,  // $104D STA $D404    sawtooth, gate 4 frames of 8
      0x60,              // $1050 RTS
  };
  return fixture::Build(p);
}

// Header play address 0: the open runs init twice, once to find the IRQ
// vector and once for the song, with no reset between. Init counts its
// runs in $F0 and takes voice 1's pitch from the count, so a song start
// that ran init only once sounds an octave apart.
std::vector<uint8_t> DiscoveredPlayTune() {
  fixture::Psid p;
  p.init = 0x1000;
  p.play = 0;
  p.data = {
      0xE6, 0xF0,        // $1000 INC $F0      init runs
      0xA5, 0xF0,        // $1002 LDA $F0
      0x0A,              // $1004 ASL A
      0x0A,              // $1005 ASL A
      0x0A,              // $1006 ASL A
      0x8D, 0x01, 0xD4,  // $1007 STA $D401    pitch 8 x runs
      0xA9, 0x0F,        // $100A LDA #$0F
      0x8D, 0x18, 0xD4,  // $100C STA $D418    volume 15
      0xA9, 0xF0,        // $100F LDA #$F0
      0x8D, 0x06, 0xD4,  // $1011 STA $D406    sustain 15
      0xA9, 0x11,        // $1014 LDA #$11
      0x8D, 0x04, 0xD4,  // $1016 STA $D404    triangle, gate
      0xA9, 0x24,        // $1019 LDA #$24
      0x8D, 0x14, 0x03,  // $101B STA $0314    IRQ vector: $1024
      0xA9, 0x10,        // $101E LDA #$10
      0x8D, 0x15, 0x03,  // $1020 STA $0315
      0x60,              // $1023 RTS
      0xE6, 0xF2,        // $1024 INC $F2      the handler: frames
      0xA5, 0xF2,        // $1026 LDA $F2
      0x8D, 0x00, 0xD4,  // $1028 STA $D400    a fine pitch drift
      0x40,              // $102B RTI
  };
  return fixture::Build(p);
}

bool Load(const std::vector<uint8_t> &image) {
  return PlayerLoad(image.data(), (uint32_t)image.size()) != 0;
}

std::vector<int16_t> Render(uint32_t count) {
  std::vector<int16_t> samples(count);
  PlayerRender(samples.data(), count);
  return samples;
}

// The song by its rules, not by the engine's bookkeeping: from the state
// the open leaves, a play call and then 882 samples, frame after frame.
std::vector<int16_t> Timeline(const std::vector<uint8_t> &image, uint32_t count) {
  fixture::BareMachine();
  EXPECT_TRUE(Load(image));
  std::vector<int16_t> samples((count + FrameSamples - 1) / FrameSamples * FrameSamples);
  for (uint32_t at = 0; at < samples.size(); at += FrameSamples) {
    CpuCallRoutine(&machine_state, tune_info.play_address, 0);
    SidRender(&sid_state, samples.data() + at, FrameSamples);
  }
  samples.resize(count);
  return samples;
}

// Renders count samples in pieces of the given sizes, taken in turn.
std::vector<int16_t> RenderInPieces(uint32_t count, const std::vector<uint32_t> &pieces) {
  std::vector<int16_t> samples(count);
  for (uint32_t done = 0, i = 0; done < count; i++) {
    const uint32_t n = std::min(pieces[i % pieces.size()], count - done);
    PlayerRender(samples.data() + done, n);
    done += n;
    if (PlayerPosition() != done) {
      ADD_FAILURE() << "position " << PlayerPosition() << " after " << done << " samples";
      break;
    }
  }
  return samples;
}

std::vector<std::vector<uint8_t>> CorpusTunes(size_t most) {
  const std::string folder = std::string(QUAVETTE_SHARED_DIR) + "/corpus/tunes/sidm2conv";
  std::vector<std::string> names;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *d = readdir(dir)) {
      const std::string name = d->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sid") == 0) names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::vector<uint8_t>> images;
  for (size_t i = 0; i < names.size() && i < most; i++) {
    std::ifstream in(folder + "/" + names[i], std::ios::binary);
    images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return images;
}

// Two seconds and a part of a frame: every piece size below fits at least
// twice, and the last piece ends inside a frame.
constexpr uint32_t kLength = 2 * SampleRate + 1234;

const std::vector<std::vector<uint32_t>> kPieces = {
    {1},    {2},   {3},         {881},         {882},       {883},
    {1764}, {4410}, {SampleRate}, {1, 881},     {7, 1000, 13}, {SampleRate - 1, 1},
    {441, 882, 1323, 5},
};

TEST(Engine, AnySplitOfTheRenderGivesTheFrameTimeline) {
  std::vector<std::vector<uint8_t>> tunes = {BusyTune(), DiscoveredPlayTune()};
  for (auto &image : CorpusTunes(2)) tunes.push_back(image);
  for (size_t t = 0; t < tunes.size(); t++) {
    SCOPED_TRACE(testing::Message() << "tune " << t);
    const std::vector<int16_t> expected = Timeline(tunes[t], kLength);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 0), (long)expected.size()) << "silent";
    for (const auto &pieces : kPieces) {
      SCOPED_TRACE(testing::Message() << "first piece " << pieces[0] << " of " << pieces.size());
      fixture::BareMachine();
      ASSERT_TRUE(Load(tunes[t]));
      ASSERT_EQ(PlayerPosition(), 0u);
      ASSERT_EQ(RenderInPieces(kLength, pieces), expected);
    }
  }
}

// Seeks in this order on one open, each followed by a render of `count`:
// forwards from the start, back inside the song, far forwards, back to the
// start, onto a frame's edge, to where the song already is, and into the
// middle of the frame just rendered.
struct SeekStep {
  uint32_t to, count;
};
const SeekStep kSeeks[] = {
    {1000, 500}, {500, 882}, {3 * SampleRate + 17, 1000}, {0, 900},
    {1764, 1},   {1765, 10}, {1770, 3000},
};

TEST(Engine, SeekingEitherWayRendersWhatAStraightRenderHasThere) {
  for (const auto &image : {BusyTune(), DiscoveredPlayTune()}) {
    const std::vector<int16_t> straight = Timeline(image, 4 * SampleRate);
    fixture::BareMachine();
    ASSERT_TRUE(Load(image));
    PlayerSeek(0);  // a seek before anything is rendered moves nothing
    for (const SeekStep &s : kSeeks) {
      SCOPED_TRACE(testing::Message() << "seek from " << PlayerPosition() << " to " << s.to);
      PlayerSeek(s.to);
      ASSERT_EQ(PlayerPosition(), s.to);
      const std::vector<int16_t> got = Render(s.count);
      ASSERT_EQ(PlayerPosition(), s.to + s.count);
      ASSERT_TRUE(std::equal(got.begin(), got.end(), straight.begin() + s.to));
    }
  }
}

TEST(Engine, TheOpenOfATuneWithoutPlayAddressIsWhatASeekBackReturnsTo) {
  const std::vector<uint8_t> image = DiscoveredPlayTune();
  fixture::BareMachine();
  ASSERT_TRUE(Load(image));
  EXPECT_EQ(tune_info.play_address, 0x1024);
  EXPECT_EQ(machine_state.memory[0xF0], 2) << "discovery's init run, then the song's";
  const std::vector<int16_t> opened = Render(FrameSamples);
  PlayerSeek(0);
  EXPECT_EQ(machine_state.memory[0xF0], 2);
  EXPECT_EQ(Render(FrameSamples), opened);
  // A song start is what a stop does: a reset and one init run.
  ASSERT_TRUE(PlayerStartSong(0));
  EXPECT_EQ(machine_state.memory[0xF0], 1);
  EXPECT_NE(Render(FrameSamples), opened);
}

TEST(Engine, RefusedImagesAndSongsChangeNothingAndTheSongGoesOn) {
  const std::vector<uint8_t> image = BusyTune();
  const std::vector<int16_t> straight = Timeline(image, 3000);
  fixture::BareMachine();
  ASSERT_TRUE(Load(image));
  std::vector<int16_t> got = Render(1000);
  const TuneInfo info = tune_info;

  std::vector<uint8_t> short_header(image.begin(), image.begin() + PsidHeaderSize - 1);
  std::vector<uint8_t> half_load_address(image.begin(), image.begin() + 0x7D);
  EXPECT_EQ(PlayerLoad(nullptr, 0), 0);
  EXPECT_EQ(PlayerLoad(nullptr, 4096), 0);
  EXPECT_EQ(PlayerLoad(short_header.data(), (uint32_t)short_header.size()), 0);
  EXPECT_EQ(PlayerLoad(half_load_address.data(), (uint32_t)half_load_address.size()), 0);
  EXPECT_EQ(PlayerLoad(image.data(), 0), 0);
  for (uint8_t song : {2, 3, 255}) EXPECT_EQ(PlayerStartSong(song), 0) << (int)song;
  PlayerRender(nullptr, 100);  // no buffer: nothing rendered
  PlayerRender(got.data(), 0);

  EXPECT_EQ(std::memcmp(&info, &tune_info, sizeof info), 0);
  EXPECT_EQ(PlayerPosition(), 1000u);
  const std::vector<int16_t> rest = Render(2000);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, straight);
}

TEST(Engine, StartingASongBeginsItAgainFromSampleZero) {
  const std::vector<uint8_t> image = BusyTune();
  const std::vector<int16_t> song1 = Timeline(image, 2000);
  fixture::BareMachine();
  ASSERT_TRUE(Load(image));
  Render(5000);

  ASSERT_TRUE(PlayerStartSong(1));
  EXPECT_EQ(PlayerPosition(), 0u);
  const std::vector<int16_t> song2 = Render(2000);
  EXPECT_NE(song2, song1);
  EXPECT_EQ(machine_state.memory[0x40], 1 + 3) << "init had A = 1, then three frames";

  ASSERT_TRUE(PlayerStartSong(0));
  EXPECT_EQ(Render(2000), song1);
  // A seek back returns to the start of the song started last.
  ASSERT_TRUE(PlayerStartSong(1));
  PlayerSeek(1500);
  PlayerSeek(100);
  const std::vector<int16_t> again = Render(1900);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), song2.begin() + 100));
}

}  // namespace
