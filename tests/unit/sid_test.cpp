// The sound chip's register file, the gate acted on at write time, the
// once-per-call latch, and the oscillator stage: phase accumulators with
// TEST and hard sync, the four waveforms and their AND, ring modulation and
// the noise generator, all checked against a model written from the rules.
#include <gtest/gtest.h>

#include <cstring>

#include "sid_probe.h"

namespace {

using probe::Voice;

// The tests all drive the one global sid_state, so each starts from a bare machine. SetUp runs
// once per test, not once per case, which is why the tests that loop over cases call BareMachine
// again inside the loop.
class SidTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::BareMachine(); }
};

// Each nibble must reach its own field. In the first case 0x3A gives attack rate 3 (step 15998)
// and decay rate 10 (253), while 0x9C gives release rate 12 (127) and a sustain level of 0x90, the
// high nibble left in place. Decay and release share their steps, 42660 for nibble 0 and 16 for
// nibble 15; attack has its own.
TEST_F(SidTest, VoiceRegistersLatchIntoTheirOwnVoice) {
  struct Case {
    int voice;
    bool high_byte_first;
    uint16_t freq, pw;
    uint8_t control, attack_decay, sustain_release;
    // Expected from the published rate steps.
    uint32_t attack_step, decay_step, release_step, sustain_level;
  } cases[] = {
      {0, false, 0x1234, 0xFF34, 0x41, 0x3A, 0x9C, 15998, 253, 127, 0x90},
      {1, true, 0xFFFF, 0x0800, 0x20, 0xF0, 0x0F, 49, 42660, 16, 0x00},
      {2, false, 0x0001, 0x0FFF, 0x81, 0x0F, 0xF0, 168868, 16, 42660, 0xF0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.voice);
    fixture::BareMachine();
    const int base = 7 * c.voice;
    // Either byte order must give the same increment, because the two halves are joined only when
    // a render call latches them.
    if (c.high_byte_first) {
      SidWriteRegister(&sid_state, (uint8_t)(base + 1), (uint8_t)(c.freq >> 8));
      SidWriteRegister(&sid_state, (uint8_t)(base + 0), (uint8_t)c.freq);
    } else {
      SidWriteRegister(&sid_state, (uint8_t)(base + 0), (uint8_t)c.freq);
      SidWriteRegister(&sid_state, (uint8_t)(base + 1), (uint8_t)(c.freq >> 8));
    }
    SidWriteRegister(&sid_state, (uint8_t)(base + 2), (uint8_t)c.pw);
    SidWriteRegister(&sid_state, (uint8_t)(base + 3), (uint8_t)(c.pw >> 8));
    SidWriteRegister(&sid_state, (uint8_t)(base + 4), c.control);
    SidWriteRegister(&sid_state, (uint8_t)(base + 5), c.attack_decay);
    SidWriteRegister(&sid_state, (uint8_t)(base + 6), c.sustain_release);
    EXPECT_EQ(sid_state.registers[base + 3], (uint8_t)(c.pw >> 8)) << "PW HI is stored whole";
    EXPECT_EQ(sid_state.voices[c.voice].increment, 0u) << "nothing latches at write time";

    // A call for zero samples still latches the registers but has no sample to store, so a null
    // buffer will do.
    SidRender(&sid_state, nullptr, 0);
    for (int v = 0; v < 3; v++) {
      const SidVoice &voice = sid_state.voices[v];
      if (v != c.voice) {
        // These voices were not written in this case, so a register number that landed in the
        // wrong voice would show up here.
        EXPECT_EQ(voice.increment, 0u);
        EXPECT_EQ(voice.control, 0);
        continue;
      }
      EXPECT_EQ(voice.increment, c.freq * 359u);
      // Only the low 12 bits of the pulse width count: 0xFF34 latches as 0x0F34 << 16 =
      // 0x0F340000, although the register above kept all of 0xFF.
      EXPECT_EQ(voice.pulse_compare, (uint32_t)(c.pw & 0x0FFF) << 16);
      EXPECT_EQ(voice.control, c.control);
      EXPECT_EQ(voice.attack_step, c.attack_step);
      EXPECT_EQ(voice.decay_step, c.decay_step);
      EXPECT_EQ(voice.release_step, c.release_step);
      EXPECT_EQ(voice.sustain_level, c.sustain_level);
    }
  }
}

TEST_F(SidTest, RegisterNumbersAboveTwentyFourChangeNothing) {
  SidState before;
  // Copying with memcpy takes any padding bytes along, which the memcmp below compares too; a
  // plain assignment need not preserve them.
  std::memcpy(&before, &sid_state, sizeof before);
  for (int r = 25; r < 32; r++) SidWriteRegister(&sid_state, (uint8_t)r, 0xFF);
  EXPECT_EQ(std::memcmp(&before, &sid_state, sizeof before), 0);
}

TEST_F(SidTest, ResFiltBitThreeIsStoredButNeverHeard) {
  const Voice voices[3] = {{0x1100, 0x400, probe::Sawtooth | probe::Gate, 0x22, 0xA5},
                           {0x0700, 0x800, probe::Pulse | probe::Gate, 0x11, 0x83},
                           {0x2300, 0, probe::Triangle | probe::Gate, 0x00, 0xF0}};
  std::vector<int16_t> heard[2];
  // Both runs start from the same bare state and differ only in bit 3 of register 23, 0xA3 against
  // 0xAB, so any difference in the samples comes from that bit.
  for (int bit3 = 0; bit3 < 2; bit3++) {
    fixture::BareMachine();
    for (int v = 0; v < 3; v++) probe::WriteVoice(v, voices[v]);
    SidWriteRegister(&sid_state, 22, 0x30);
    SidWriteRegister(&sid_state, 23, (uint8_t)(0xA3 | bit3 << 3));
    SidWriteRegister(&sid_state, 24, 0x1F);
    heard[bit3] = probe::Render(3000);
  }
  EXPECT_EQ(sid_state.registers[23], 0xAB);
  EXPECT_EQ(heard[0], heard[1]);
}

// Only two kinds of write change the state: gate off sends every state to release, and gate on
// starts an attack from release alone. A repeated gate-on therefore does not restart a note. The
// level stays at 0x123456 throughout, as a new attack climbs from wherever the envelope stands.
TEST_F(SidTest, GateActsAtWriteTimeAndLeavesTheLevel) {
  struct Case {
    EnvelopeState from;
    uint8_t control;
    EnvelopeState to;
  } cases[] = {
      {EnvelopeAttack, 0x40, EnvelopeRelease},  {EnvelopeDecay, 0x40, EnvelopeRelease},
      {EnvelopeSustain, 0x40, EnvelopeRelease}, {EnvelopeRelease, 0x40, EnvelopeRelease},
      {EnvelopeAttack, 0x41, EnvelopeAttack},   {EnvelopeDecay, 0x41, EnvelopeDecay},
      {EnvelopeSustain, 0x41, EnvelopeSustain}, {EnvelopeRelease, 0x41, EnvelopeAttack},
  };
  for (const Case &c : cases) {
    for (int v = 0; v < 3; v++) {
      SCOPED_TRACE(testing::Message() << "voice " << v << " from " << (int)c.from
                                      << " control " << (int)c.control);
      fixture::BareMachine();
      sid_state.voices[v].envelope_state = c.from;
      sid_state.voices[v].envelope = 0x123456;
      SidWriteRegister(&sid_state, (uint8_t)(7 * v + 4), c.control);
      EXPECT_EQ(sid_state.voices[v].envelope_state, c.to);
      EXPECT_EQ(sid_state.voices[v].envelope, 0x123456);
      for (int other = 0; other < 3; other++) {
        // BareMachine leaves the voices in EnvelopeAttack, so any other state here means the write
        // leaked into a neighbour.
        if (other != v) { EXPECT_EQ(sid_state.voices[other].envelope_state, EnvelopeAttack); }
      }
    }
  }
}

TEST_F(SidTest, GateEdgesWithinOneFrameCountAtTheNextBlock) {
  // Off then on between two blocks: the next block starts a new attack.
  sid_state.voices[0].envelope_state = EnvelopeSustain;
  sid_state.voices[0].envelope = 0x300000;
  // The first write moves the voice to release at once, which is what lets the second one start an
  // attack. If the gate were looked at only when rendering, just the final 0x41 would be seen and
  // the voice would stay in sustain.
  SidWriteRegister(&sid_state, 4, 0x40);
  SidWriteRegister(&sid_state, 4, 0x41);
  // Latching with no samples must neither lose the pending attack nor move the envelope; the
  // single sample that follows adds exactly one step of 168868.
  SidRender(&sid_state, nullptr, 0);
  int16_t sample;
  SidRender(&sid_state, &sample, 1);
  EXPECT_EQ(sid_state.voices[0].envelope_state, EnvelopeAttack);
  EXPECT_EQ(sid_state.voices[0].envelope, 0x300000 + 168868);

  // On then off: the attack is never heard.
  sid_state.voices[1].envelope_state = EnvelopeRelease;
  sid_state.voices[1].envelope = 0x300000;
  SidWriteRegister(&sid_state, 11, 0x41);
  SidWriteRegister(&sid_state, 11, 0x40);
  SidRender(&sid_state, &sample, 1);
  EXPECT_EQ(sid_state.voices[1].envelope_state, EnvelopeRelease);
  EXPECT_EQ(sid_state.voices[1].envelope, 0x300000 - 42660);
}

// The expected phases are plain sums because nothing wraps: 0x1000 x 359 = 1470464 a sample, so
// five samples reach 7352320, and one more at the doubled frequency makes 10293248, far below
// 2^28.
TEST_F(SidTest, RegistersTakeEffectOnlyAtTheStartOfTheNextCall) {
  probe::WriteVoice(0, {0x1000, 0, probe::Sawtooth});
  probe::Render(5);
  const uint32_t first = 0x1000 * 359u;
  EXPECT_EQ(sid_state.voices[0].phase, 5 * first);

  probe::WriteVoice(0, {0x2000, 0, probe::Sawtooth});
  EXPECT_EQ(sid_state.voices[0].increment, first);

  int16_t untouched = 0x5555;
  SidRender(&sid_state, &untouched, 0);  // latches, renders nothing
  EXPECT_EQ(untouched, 0x5555);
  EXPECT_EQ(sid_state.voices[0].increment, 0x2000 * 359u);
  EXPECT_EQ(sid_state.voices[0].phase, 5 * first);

  probe::Render(1);
  EXPECT_EQ(sid_state.voices[0].phase, 5 * first + 0x2000 * 359u);
}

// Chip and model advance in lockstep, one sample per call, so the first mismatch is reported at
// the sample where it arises. Voices are updated in the order 0, 1, 2, so voice 0 sees its
// modulator, voice 2, as it was one sample earlier, while voices 1 and 2 see theirs already
// advanced. That is why the same wrap restarts one target in the same sample and another in the
// next.
TEST_F(SidTest, OscillatorsFollowTheirRulesSampleBySample) {
  using probe::Sync;
  using probe::TestBit;
  struct Case {
    // Sync fires when the modulator's phase is below its increment, meaning it has just wrapped.
    // At FREQ 0 that test is 0 < 0, so it never fires and the model never divides by zero. Under
    // TEST it is 0 < increment in every sample, which pins the target at 0.
    const char *what;
    Voice voices[3];
  } cases[] = {
      {"free running at FREQ 0, $1000 and $FFFF", {{0, 0, 0}, {0x1000, 0, 0}, {0xFFFF, 0, 0}}},
      {"TEST holds the phase at 0 and reseeds the noise", {{0x2000, 0, TestBit}, {0x3000, 0, 0}, {}}},
      {"voice 2 restarts in the sample voice 1 wraps", {{0x1800, 0, 0}, {0x0A00, 0, Sync}, {}}},
      {"voice 1 restarts one sample after voice 3 wraps", {{0x0A00, 0, Sync}, {}, {0x1800, 0, 0}}},
      {"voice 3 follows voice 2", {{}, {0x1333, 0, 0}, {0x0777, 0, Sync}}},
      {"a modulator at FREQ 0 never syncs", {{0x1000, 0, Sync}, {}, {0, 0, 0}}},
      {"TEST and SYNC: the sync moves the zeroed phase", {{0x2000, 0, 0}, {0x1000, 0, TestBit | Sync}, {}}},
      {"a modulator under TEST holds its target at 0", {{0x2000, 0, TestBit}, {0x1000, 0, Sync}, {}}},
      {"sync all round, fast modulators", {{0xF000, 0, Sync}, {0x4321, 0, Sync}, {0xFFFF, 0, Sync}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    for (int v = 0; v < 3; v++) probe::WriteVoice(v, c.voices[v]);
    probe::RefChip ref(c.voices);
    int16_t sample;
    for (int j = 0; j < 3000; j++) {
      SidRender(&sid_state, &sample, 1);
      ref.Step();
      for (int v = 0; v < 3; v++) {
        const SidVoice &got = sid_state.voices[v];
        const probe::RefVoice &want = ref.voices[v];
        ASSERT_EQ(got.phase, want.phase) << "voice " << v << " sample " << j;
        ASSERT_EQ(got.noise_shift, want.noise_shift) << "voice " << v << " sample " << j;
        ASSERT_EQ(got.noise_output, want.noise_output) << "voice " << v << " sample " << j;
      }
    }
  }
}

TEST_F(SidTest, TestBitResetsPhaseAndNoiseButKeepsTheNoiseByte) {
  probe::WriteVoice(0, {0x7000, 0, probe::Noise});
  probe::Render(500);
  // A reference, not a copy: the checks after each later render read the live voice through it.
  const SidVoice &v = sid_state.voices[0];
  ASSERT_NE(v.noise_shift, 0xFFFFFFu);
  ASSERT_NE(v.noise_clock, 0u);
  const uint8_t noise_output = v.noise_output;

  probe::WriteVoice(0, {0x7000, 0, probe::Noise | probe::TestBit});
  probe::Render(1);
  EXPECT_EQ(v.phase, 0u);
  EXPECT_EQ(v.noise_clock, 0u);
  EXPECT_EQ(v.noise_shift, 0xFFFFFFu);
  // With both the phase and noise_clock at 0 no clock is due, and the output byte is rebuilt only
  // on a clock, so the old byte survives the reseeding.
  EXPECT_EQ(v.noise_output, noise_output);

  // Released again, the generator starts over from the seed.
  probe::WriteVoice(0, {0x7000, 0, probe::Noise});
  probe::Render(1);
  EXPECT_EQ(v.noise_shift, probe::ClockNoise(0xFFFFFF)) << "phase >> 23 went from 0 to 0x7000 x 359 >> 23 = 1";
}

TEST_F(SidTest, WaveformBytesAndTheirAnd) {
  using namespace probe;
  struct Case {
    const char *what;
    // The voice whose byte is checked. The other two are held at level 0 but keep running, so they
    // can still serve as ring modulators.
    int heard;
    Voice voices[3];
  } cases[] = {
      {"sawtooth", 0, {{0x1000, 0, Sawtooth}, {}, {}}},
      {"triangle", 0, {{0x1000, 0, Triangle}, {}, {}}},
      {"pulse, half width", 0, {{0x1000, 0x800, Pulse}, {}, {}}},
      {"pulse width 0 is low but at phase 0", 0, {{0x1000, 0x000, Pulse}, {}, {}}},
      {"pulse width $FFF is high but above $0FFF0000", 0, {{0x1000, 0xFFF, Pulse}, {}, {}}},
      {"PW HI bits 4-7 are not read", 0, {{0x1000, 0xF800, Pulse}, {}, {}}},
      {"noise", 0, {{0x4000, 0, Noise}, {}, {}}},
      {"noise before its first clock is $00", 0, {{0, 0, Noise}, {}, {}}},
      {"no waveform is $FF", 0, {{0x1000, 0, 0}, {}, {}}},
      {"triangle AND sawtooth", 1, {{}, {0x0C00, 0, Triangle | Sawtooth}, {}}},
      {"sawtooth AND pulse", 2, {{}, {}, {0x0900, 0x300, Sawtooth | Pulse}}},
      {"noise AND pulse", 2, {{}, {}, {0x5000, 0xA00, Noise | Pulse}}},
      {"TEST with pulse is $FF", 0, {{0x1000, 0x800, TestBit | Pulse}, {}, {}}},
      {"TEST with triangle is $00", 0, {{0x1000, 0, TestBit | Triangle}, {}, {}}},
      {"TEST with sawtooth is $00", 0, {{0x1000, 0, TestBit | Sawtooth}, {}, {}}},
      {"pulse width 0 at FREQ 0 stays high", 0, {{0, 0, Pulse}, {}, {}}},
      {"ring: voice 1 from voice 3's previous sample", 0, {{0x0800, 0, Triangle | Ring}, {}, {0x1D00, 0, 0}}},
      {"ring: voice 2 from voice 1's same sample", 1, {{0x1D00, 0, 0}, {0x0800, 0, Triangle | Ring}, {}}},
      {"ring without triangle has no effect", 0, {{0x0800, 0, Sawtooth | Ring}, {}, {0x1D00, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BareMachine();
    HearOnly(c.heard, c.voices);
    const std::vector<int16_t> samples = Render(4000);
    RefChip ref(c.voices);
    for (int j = 0; j < 4000; j++) {
      // The chip advances the phase before it forms a sample, so the model steps first and sample
      // 0 already lies one increment in. For triangle AND sawtooth at phase 0x06000000 the bytes
      // are 0xC0 and 0x60, their AND is 0x40, and the sample is 64 - 128 = -64.
      ref.Step();
      ASSERT_EQ(samples[j], ref.bytes[c.heard] - 128) << "sample " << j;
    }
  }
}

TEST_F(SidTest, NoiseClocksOnEveryChangeOfTheTopPhaseBitsEvenWhenNotSelected) {
  // FREQ $FFFF moves phase >> 23 by two or three each sample: one clock per sample.
  probe::WriteVoice(0, {0xFFFF, 0, probe::Sawtooth});
  probe::Render(100);
  uint32_t s = 0xFFFFFF;
  for (int i = 0; i < 100; i++) s = probe::ClockNoise(s);
  EXPECT_EQ(sid_state.voices[0].noise_shift, s);
  EXPECT_EQ(sid_state.voices[0].noise_output, probe::NoiseByte(s));

  // FREQ 0: never clocked.
  EXPECT_EQ(sid_state.voices[1].noise_shift, 0xFFFFFFu);
  // The seed itself would give 0xFF through NoiseByte, so 0 shows that no byte is derived until
  // the first clock.
  EXPECT_EQ(sid_state.voices[1].noise_output, 0);
}

// At FREQ $FFFF each sample clocks the generator once, so counting samples counts clocks. Only the
// low 23 bits are compared, because the register keeps shifting older bits upwards and the
// feedback never reads those.
TEST_F(SidTest, NoiseRegisterBitsRepeatEvery2752491Clocks) {
  probe::WriteVoice(0, {0xFFFF, 0, probe::Noise});
  int16_t sample;
  // The starting point is taken after one clock because the seed's low 23 bits, all ones, never
  // come back: reaching them needs 22 ones before the shift, and then both feedback taps are 1 and
  // shift in a 0.
  SidRender(&sid_state, &sample, 1);
  const uint32_t first = sid_state.voices[0].noise_shift & 0x7FFFFF;
  uint32_t clocks = 0;
  do {
    SidRender(&sid_state, &sample, 1);
    // The cap of 3000000 ends the loop if the pattern never recurs, and the count then fails the
    // check below.
    clocks++;
  } while ((sid_state.voices[0].noise_shift & 0x7FFFFF) != first && clocks < 3000000);
  EXPECT_EQ(clocks, 2752491u);
}

}  // namespace
