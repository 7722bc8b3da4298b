// The last stage of the chip: voice amplitude, routing to the filter or
// straight to the mix, voice 3 off, the state-variable filter, the master
// volume and the saturating store. The filter is checked against a plain
// 64-bit computation of its formulas, wrapped to 32 bits as the chip's
// fixed-width state is.
#include <gtest/gtest.h>

#include "sid_probe.h"

namespace {

using namespace probe;

// Arithmetic shift right, as floor division, without relying on >> of negatives.
int64_t FloorShift(int64_t v, int n) {
  const int64_t d = (int64_t)1 << n;
  return v >= 0 ? v / d : -((-v + d - 1) / d);
}
int32_t Wrap32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }

struct Mix {
  uint8_t levels[3];   // sustain nibbles the voices are held at
  Voice voices[3];
  uint8_t fc_lo, fc_hi, res_filt, mode_vol;
};

// The whole chip for voices held at constant levels, by the formulas.
class RefMixer {
 public:
  explicit RefMixer(const Mix &mix) : chip_(mix.voices), mix_(mix) {}

  void Registers(uint8_t res_filt, uint8_t mode_vol) {
    mix_.res_filt = res_filt;
    mix_.mode_vol = mode_vol;
  }

  int32_t Unclamped() {  // the next sample before it is stored
    chip_.Step();
    int64_t direct = 0, input = 0;
    for (int v = 0; v < 3; v++) {
      if (v == 2 && (mix_.mode_vol & 0x80)) continue;
      const int64_t amplitude = FloorShift((int64_t)(chip_.bytes[v] - 128) * (mix_.levels[v] << 20), 22);
      ((mix_.res_filt >> v) & 1 ? input : direct) += amplitude;
    }
    int64_t c = ((int64_t)mix_.fc_hi << 4) + (mix_.fc_lo & 7);
    c = c * 32 > 32768 ? 32768 : c * 32;
    const int64_t f = c / 256;
    const int64_t resonance = (78643 - 2621 * (mix_.res_filt >> 4)) / 256;
    hp_ = Wrap32(input * 65536 - FloorShift(bp_, 8) * resonance - lp_);
    bp_ = Wrap32(bp_ + f * FloorShift(hp_, 8));
    lp_ = Wrap32(lp_ + f * FloorShift(bp_, 8));
    int64_t out = 0;
    if (mix_.mode_vol & 0x10) out += FloorShift(lp_, 16);
    if (mix_.mode_vol & 0x20) out += FloorShift(bp_, 16);
    if (mix_.mode_vol & 0x40) out += FloorShift(hp_, 16);
    return Wrap32((direct + out) * (mix_.mode_vol & 0x0F));
  }

  int16_t Next() {
    const int32_t v = Unclamped();
    return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }

 private:
  RefChip chip_;
  Mix mix_;
  int64_t hp_ = 0, bp_ = 0, lp_ = 0;
};

void SetUpChip(const Mix &mix) {
  for (int v = 0; v < 3; v++) WriteVoice(v, mix.voices[v]);
  for (int v = 0; v < 3; v++) HoldLevel(v, mix.levels[v]);
  SidWriteRegister(&sid_state, 21, mix.fc_lo);
  SidWriteRegister(&sid_state, 22, mix.fc_hi);
  SidWriteRegister(&sid_state, 23, mix.res_filt);
  SidWriteRegister(&sid_state, 24, mix.mode_vol);
}

class FilterMixTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::BareMachine(); }
};

TEST_F(FilterMixTest, CutoffAndResonanceLatchFromTheirRegisters) {
  struct Case {
    uint8_t fc_lo, fc_hi;
    uint32_t cutoff;
  } cutoffs[] = {
      {0, 0x00, 0},     {7, 0x00, 224},        {0x0F, 0x00, 224},  // only FC LO bits 0-2
      {0, 0x01, 512},   {7, 0x3F, 1015 * 32},  {0, 0x40, 32768},  // FC HI shifted by 4
      {7, 0x40, 32768}, {0, 0x80, 32768},      {7, 0xFF, 32768},
  };
  for (const Case &c : cutoffs) {
    SCOPED_TRACE(testing::Message() << (int)c.fc_lo << " " << (int)c.fc_hi);
    SidWriteRegister(&sid_state, 21, c.fc_lo);
    SidWriteRegister(&sid_state, 22, c.fc_hi);
    SidRender(&sid_state, nullptr, 0);
    EXPECT_EQ(sid_state.cutoff, c.cutoff);
  }
  const uint32_t resonance[16] = {307, 296, 286, 276, 266, 256, 245, 235,
                                  225, 215, 204, 194, 184, 174, 163, 153};
  for (int res = 0; res < 16; res++) {
    SidWriteRegister(&sid_state, 23, (uint8_t)(res << 4 | 0x05));
    SidRender(&sid_state, nullptr, 0);
    EXPECT_EQ(sid_state.resonance, resonance[res]) << res;
    EXPECT_EQ(sid_state.voices[0].filtered, 1);
    EXPECT_EQ(sid_state.voices[1].filtered, 0);
    EXPECT_EQ(sid_state.voices[2].filtered, 1);
  }
  SidWriteRegister(&sid_state, 24, 0x5A);
  SidRender(&sid_state, nullptr, 0);
  EXPECT_EQ(sid_state.volume, 0x0Au);
  EXPECT_EQ(sid_state.lowpass_on, 1);
  EXPECT_EQ(sid_state.bandpass_on, 0);
  EXPECT_EQ(sid_state.highpass_on, 1);
  EXPECT_EQ(sid_state.voice3_on, 1);
  SidWriteRegister(&sid_state, 24, 0xA0);
  SidRender(&sid_state, nullptr, 0);
  EXPECT_EQ(sid_state.voice3_on, 0);
  EXPECT_EQ(sid_state.bandpass_on, 1);
}

TEST_F(FilterMixTest, MixAndFilterMatchTheFormulas) {
  struct Case {
    const char *what;
    Mix mix;
  } cases[] = {
      {"low-pass of a routed sawtooth",
       {{15, 0, 0}, {{0x0800, 0, Sawtooth}, {}, {}}, 0, 0x20, 0x01, 0x1F}},
      {"band-pass at the highest resonance",
       {{12, 0, 0}, {{0x1300, 0, Pulse, 0, 0}, {}, {}}, 0, 0x10, 0xF1, 0x2F}},
      {"high-pass", {{9, 0, 0}, {{0x0400, 0, Triangle}, {}, {}}, 0, 0x30, 0x81, 0x4F}},
      {"all three outputs add, two voices routed",
       {{15, 10, 0}, {{0x0900, 0, Sawtooth}, {0x0600, 0x600, Pulse}, {}}, 3, 0x18, 0x43, 0x7F}},
      {"FC HI $FF gives the top coefficient",
       {{15, 15, 0}, {{0x2000, 0, Triangle}, {0x3100, 0, Noise}, {}}, 7, 0xFF, 0x33, 0x1F}},
      {"FC HI 0 freezes band-pass and low-pass",
       {{15, 0, 0}, {{0x0800, 0, Sawtooth}, {}, {}}, 7, 0x00, 0x01, 0x3F}},
      {"routed with no output selected is silent, direct voices play",
       {{15, 15, 0}, {{0x0800, 0, Sawtooth}, {0x0500, 0x900, Pulse}, {}}, 0, 0x20, 0x01, 0x0F}},
      {"direct voices bypass the filter",
       {{15, 15, 15}, {{0x0800, 0, Sawtooth}, {0x0500, 0x900, Pulse}, {0x0300, 0, Triangle}}, 0, 0x20,
        0x00, 0x1F}},
      {"voice 3 off is silent though routed",
       {{0, 10, 15}, {{}, {0x0500, 0x900, Pulse}, {0x0300, 0, Sawtooth}}, 0, 0x20, 0x04, 0x9F}},
      {"voice 3 off is silent direct and still ring-modulates voice 1",
       {{15, 0, 15}, {{0x0500, 0, Triangle | Ring}, {}, {0x1700, 0, Sawtooth}}, 0, 0x20, 0x00, 0x8F}},
      {"three loud voices through a resonant filter",
       {{15, 15, 15}, {{0x0100, 0x800, Pulse}, {0x0180, 0x400, Pulse}, {0x0200, 0, Sawtooth}}, 0, 0x40,
        0xF7, 0x7F}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    SetUpChip(c.mix);
    RefMixer ref(c.mix);
    const std::vector<int16_t> samples = Render(6000);
    for (int j = 0; j < 6000; j++) ASSERT_EQ(samples[j], ref.Next()) << "sample " << j;
  }
}

TEST_F(FilterMixTest, TheFilterRunsWhileNoOutputIsSelected) {
  Mix mix = {{15, 0, 0}, {{0x0800, 0, Sawtooth}, {}, {}}, 0, 0x30, 0x51, 0x0F};
  SetUpChip(mix);
  RefMixer ref(mix);
  const std::vector<int16_t> silent = Render(882);
  for (int j = 0; j < 882; j++) {
    ASSERT_EQ(silent[j], 0);
    ref.Next();
  }
  SidWriteRegister(&sid_state, 24, 0x1F);  // low-pass selected from the next block on
  ref.Registers(0x51, 0x1F);
  const std::vector<int16_t> heard = Render(882);
  EXPECT_NE(heard[0], 0) << "the state built up while unselected is played out";
  for (int j = 0; j < 882; j++) ASSERT_EQ(heard[j], ref.Next()) << "sample " << j;
}

TEST_F(FilterMixTest, VolumeZeroSilencesEverything) {
  Mix mix = {{15, 15, 15}, {{0x0800, 0, Sawtooth}, {0x0500, 0, Noise}, {0x0300, 0x100, Pulse}}, 0, 0x40,
             0xF3, 0x70};
  SetUpChip(mix);
  for (int16_t s : Render(4000)) ASSERT_EQ(s, 0);
}

TEST_F(FilterMixTest, VoiceAmplitudeRunsFrom512Below127Above) {
  // Full level: a voice in attack at the peak stays there for the sample.
  for (int v = 0; v < 3; v++) {
    sid_state.voices[v].envelope = 0xFFFFFF;
    sid_state.voices[v].envelope_state = EnvelopeAttack;
  }
  SidWriteRegister(&sid_state, 24, 0x0F);
  int16_t sample;
  SidRender(&sid_state, &sample, 1);  // no waveform: byte $FF, ((255 - 128) x 0xFFFFFF) >> 22 = 507
  EXPECT_EQ(sample, 3 * 507 * 15);

  fixture::BareMachine();
  for (int v = 0; v < 3; v++) {
    SidWriteRegister(&sid_state, (uint8_t)(7 * v + 4), TestBit | Sawtooth | Gate);  // byte $00
    sid_state.voices[v].envelope = 0xFFFFFF;
    sid_state.voices[v].envelope_state = EnvelopeAttack;
  }
  SidWriteRegister(&sid_state, 24, 0x0F);
  SidRender(&sid_state, &sample, 1);  // (-128 x 0xFFFFFF) >> 22 = -512, rounded down
  EXPECT_EQ(sample, 3 * -512 * 15);
}

TEST_F(FilterMixTest, AReleasedVoiceAtTheFloorStillSounds) {
  struct Case {
    uint8_t control;
    int16_t sample;  // (byte - 128) >> 4
  } cases[] = {{0x00, 7}, {TestBit | Sawtooth, -8}, {TestBit | Pulse, 7}};
  for (const Case &c : cases) {
    fixture::BareMachine();
    SidWriteRegister(&sid_state, 4, c.control);  // gate off: release
    sid_state.voices[0].envelope = 0x40000;
    for (int v = 1; v < 3; v++) HoldLevel(v, 0);
    SidWriteRegister(&sid_state, 24, 0x01);
    int16_t sample;
    SidRender(&sid_state, &sample, 1);
    EXPECT_EQ(sample, c.sample) << (int)c.control;
  }
}

TEST_F(FilterMixTest, TheStoredSampleSaturatesInsteadOfWrapping) {
  // Three voices at the peak with byte $FF into the filter, all outputs, top
  // coefficient, RES 0. First sample by hand: input 1521, highpass
  // 1521 x 65536, bandpass 128 x (highpass >> 8), lowpass 128 x (bandpass >> 8);
  // 1521 + 760 + 380 = 2661, x 15 = 39915, which wraps to -25621.
  for (int sign = 0; sign < 2; sign++) {
    SCOPED_TRACE(sign ? "negative" : "positive");
    fixture::BareMachine();
    for (int v = 0; v < 3; v++) {
      if (sign) SidWriteRegister(&sid_state, (uint8_t)(7 * v + 4), TestBit | Sawtooth | Gate);
      sid_state.voices[v].envelope = 0xFFFFFF;
      sid_state.voices[v].envelope_state = EnvelopeAttack;
    }
    SidWriteRegister(&sid_state, 22, 0x40);
    SidWriteRegister(&sid_state, 23, 0x07);
    SidWriteRegister(&sid_state, 24, 0x7F);
    int16_t sample;
    SidRender(&sid_state, &sample, 1);
    EXPECT_EQ(sample, sign ? -32768 : 32767);
  }
  // The hand computation of the positive case, through the reference.
  Mix mix = {{15, 15, 15}, {{}, {}, {}}, 0, 0x40, 0x07, 0x7F};
  RefMixer ref(mix);
  // The held level 0xF00000 is below the peak: (127 x 0xF00000) >> 22 = 476.
  const int32_t input = 3 * 476;
  const int32_t hp = input * 65536, bp = 128 * (hp >> 8), lp = 128 * (bp >> 8);
  EXPECT_EQ(ref.Unclamped(), (input + (bp >> 16) + (lp >> 16)) * 15);
}

}  // namespace
