// The accurate sound chips in the engine (sid/model.h): a 6581 or 8580 at
// the header's clock, and the header's second and third chips.
// QuavetteEngineSetChip is the one way in, so a program that never calls
// it carries none of this.
//
// From the next load or song start:
// - the header's clock (flags bits 2-3: NTSC when they say NTSC alone,
//   else PAL) sets the chips' clock and the VBI songs' call rate, one call
//   per frame of 312 x 63 (PAL) or 263 x 65 (NTSC) cycles, and the CIA
//   timer's clock on the compatible machine;
// - the first chip's model is the setting's, or for PlayerChipAuto the
//   header's (bits 4-5: 8580 when they say 8580 alone, else 6581); a
//   second and third chip (PSID v3 and v4: $Dxx0 at 0x7A and 0x7B, models
//   in bits 6-7 and 8-9, 0 for the first chip's) play at their addresses
//   when those lie in $D420-$D7E0 or $DE00-$DFE0 on a 32-byte boundary and
//   differ from the others; any other address plays nowhere and counts in
//   the warnings.
// - Before each call OSC3 and ENV3 ($D41B/$D41C, in every mirror of the
//   first chip's page, and at each other chip's own address) hold the
//   third voice's waveform and envelope as the chip has them at that
//   sample, so a tune reads them as from the chip.
// Stores to $D400-$D7FF reach the chips as they happen; stores to a chip
// at $DE00-$DFE0 (ordinary memory to the processor) reach it when the
// samples after the call are rendered, the last byte of each register.
#include "engine.h"

namespace {

uint8_t HeaderModel(uint32_t bits, uint8_t otherwise) {
  if (bits == 2) return SidModel8580;
  if (bits == 1 || bits == 3) return SidModel6581;
  return otherwise;
}

void BeforeCall(QuavetteEngine *engine);

uint8_t Playable(uint16_t address) {
  if (address & 0x1F) return 0;
  return (address >= 0xD420 && address <= 0xD7E0) || (address >= 0xDE00 && address <= 0xDFE0);
}

// The song's chips, after the reset and before init.
void MakeChips(QuavetteEngine *engine) {
  QuavetteEngine &e = *engine;
  QuavetteHeader h;
  QuavetteEngineHeader(&e, &h);
  const uint8_t ntsc = ((h.flags >> 2) & 3) == 2;
  e.clock_hz = ntsc ? (uint32_t)NtscClock : (uint32_t)PalClock;
  e.frame_cycles = ntsc ? (uint32_t)NtscFrameCycles : (uint32_t)PalFrameCycles;
  uint8_t first = HeaderModel((h.flags >> 4) & 3, SidModel6581);
  if (e.next_chip == PlayerChip6581) first = SidModel6581;
  if (e.next_chip == PlayerChip8580) first = SidModel8580;
  AccurateSound &s = e.sound;
  s.count = 1;
  s.refused = 0;
  s.address[0] = 0xD400;
  SidModelReset(&s.chips[0], first, e.clock_hz);
  SidModelOutputReset(&s.output);
  for (uint32_t k = 1; k < EngineMaxChips; k++) ClearBytes(&s.chips[k], EngineChipStateBytes);
  const uint8_t pages[2] = {h.second_sid, h.third_sid};
  for (uint32_t k = 0; k < 2; k++) {
    if (!pages[k]) continue;
    const uint16_t address = (uint16_t)(0xD000 | pages[k] << 4);
    uint8_t taken = 0;
    for (uint32_t j = 0; j < s.count; j++) taken |= s.address[j] == address;
    if (!Playable(address) || taken) {
      s.refused++;
      continue;
    }
    const uint8_t model = e.next_chip == PlayerChipAuto ? HeaderModel((h.flags >> (6 + 2 * k)) & 3, first) : first;
    s.address[s.count] = address;
    SidModelReset(&s.chips[s.count], model, e.clock_hz);
    s.count++;
  }
  BeforeCall(&e);
}

// The processor's store into $D400-$D7FF: the hook sees it with the chip
// it reaches. Before the song's chips are made (play-address discovery on
// a fresh engine runs init first) the chips take nothing: Start makes them
// anew before the song's own init.
void Write(void *engine, uint16_t address, uint8_t value) {
  QuavetteEngine &e = *(QuavetteEngine *)engine;
  AccurateSound &s = e.sound;
  const uint8_t reg = (uint8_t)(address & 0x1F);
  uint8_t k = 1;
  while (k < s.count && (address & 0xFFE0) != s.address[k]) k++;
  if (k == s.count) k = 0;
  if (e.write_hook) e.write_hook(e.write_user, e.call, e.call < 0 ? 0 : e.position, k, reg, value);
  if (!s.count) return;
  if (k == 0) SidWriteRegister(&e.sid, reg, value);  // the register file QuavetteEngineRegisters shows
  SidModelWrite(&s.chips[k], reg, value);
}

void BeforeCall(QuavetteEngine *engine) {
  QuavetteEngine &e = *engine;
  AccurateSound &s = e.sound;
  uint8_t *memory = e.machine.memory;
  const uint8_t osc3 = SidModelRead(&s.chips[0], 0x1B), env3 = SidModelRead(&s.chips[0], 0x1C);
  for (uint32_t at = 0xD400; at < 0xD800; at += 0x20) {
    memory[at + 0x1B] = osc3;
    memory[at + 0x1C] = env3;
  }
  for (uint32_t k = 1; k < s.count; k++) {
    memory[s.address[k] + 0x1B] = SidModelRead(&s.chips[k], 0x1B);
    memory[s.address[k] + 0x1C] = SidModelRead(&s.chips[k], 0x1C);
  }
}

// The chips' samples between two calls.
void RenderChips(QuavetteEngine *engine, int16_t *samples, uint32_t count) {
  QuavetteEngine &e = *engine;
  AccurateSound &s = e.sound;
  for (uint32_t k = 1; k < s.count; k++) {
    if (s.address[k] < 0xDE00) continue;
    const uint8_t *page = e.machine.memory + s.address[k];
    for (uint8_t r = 0; r <= 0x18; r++) {
      if (page[r] != s.chips[k].registers[r]) SidModelWrite(&s.chips[k], r, page[r]);
    }
  }
  for (uint32_t k = 0; k < s.count; k++) s.chips[k].muted = (uint8_t)e.muted;
  while (count) {
    const uint32_t n = count < (uint32_t)EngineMixSamples ? count : (uint32_t)EngineMixSamples;
    ClearBytes(e.mix, n * sizeof e.mix[0]);
    for (uint32_t k = 0; k < s.count; k++) SidModelRender(&s.chips[k], e.mix, n);
    SidModelOutputRun(&s.output, e.mix, samples, n);
    samples += n;
    count -= n;
  }
}

void Save(QuavetteEngine *engine, uint8_t *to);

// The song's timeline, as the engine's own (engine.cpp) with the chips'
// call rate and OSC3/ENV3 before each call. The song's start is kept at
// its first call: the chips as init left them.
void Render(QuavetteEngine *engine, int16_t *samples, uint32_t count) {
  QuavetteEngine &e = *engine;
  if (!samples) return;
  const EngineMachine *inner = e.machine.step ? &EngineCompatibleMachine : 0;
  while (count) {
    if (e.samples_to_call == 0) {
      if (e.call < 0) Save(&e, 0);
      if (e.position >= e.keyframes.due) e.keyframes.keep(&e);
      e.call++;
      BeforeCall(&e);
      if (inner) {
        e.samples_to_call = inner->play(&e);
      } else {
        CpuCallRoutine(&e.machine, e.info->play_address, 0);
        e.samples_to_call = EngineCallSamples(&e, e.frame_cycles);
      }
    }
    const uint32_t n = count < e.samples_to_call ? count : e.samples_to_call;
    RenderChips(&e, samples, n);
    samples += n;
    count -= n;
    e.samples_to_call -= n;
    e.position += n;
  }
}

// Each chip's record up to its tables, then the output stage; null: the song's start.
void Save(QuavetteEngine *engine, uint8_t *to) {
  AccurateSound &s = engine->sound;
  if (!to) to = s.start;
  for (uint32_t k = 0; k < EngineMaxChips; k++) CopyBytes(&s.chips[k], to + k * EngineChipStateBytes, EngineChipStateBytes);
  CopyBytes(&s.output, to + EngineMaxChips * EngineChipStateBytes, sizeof s.output);
}

void Load(QuavetteEngine *engine, const uint8_t *from) {
  AccurateSound &s = engine->sound;
  if (!from) from = s.start;
  for (uint32_t k = 0; k < EngineMaxChips; k++) CopyBytes(from + k * EngineChipStateBytes, &s.chips[k], EngineChipStateBytes);
  CopyBytes(from + EngineMaxChips * EngineChipStateBytes, &s.output, sizeof s.output);
}

extern const EngineChip accurate_chip;

// The accurate chip's machines: the simple or the compatible one, with the
// chips made and the processor's stores wired to them before init.
uint8_t StartAccurate(QuavetteEngine *engine, uint8_t song) {
  QuavetteEngine &e = *engine;
  e.chip_kind = &accurate_chip;
  e.machine.extension = &accurate_chip;
  e.machine.chip_write = Write;
  e.machine.chip = &e;
  MakeChips(&e);
  return e.machine.step ? EngineCompatibleMachine.start(&e, song) : song;
}

uint32_t NoPlay(QuavetteEngine *) { return FrameSamples; }  // the chip's Render calls play itself

const EngineMachine accurate_simple = {0, StartAccurate, NoPlay};
const EngineMachine accurate_compatible = {CpuStepCompatible, StartAccurate, NoPlay};

// Back to the plain chip at the first song start after it was chosen: the
// stores go to it again (through the hook when there is one), and the
// song plays on the chosen machine itself.
uint8_t StartPlain(QuavetteEngine *engine, uint8_t song) {
  QuavetteEngine &e = *engine;
  e.chip_kind = 0;
  e.machine.chip_write = e.write_hook ? EngineReportedWrite : SidWriteChip;
  e.machine.chip = e.write_hook ? (void *)&e : (void *)&e.sid;
  EngineChooseKind(&e);
  e.kind = e.next_kind;
  return e.kind ? e.kind->start(&e, song) : song;
}

const EngineMachine plain_simple = {0, StartPlain, NoPlay};
const EngineMachine plain_compatible = {CpuStepCompatible, StartPlain, NoPlay};

const EngineChip accurate_chip = {Render, {&accurate_simple, &accurate_compatible}, Save, Load,
                                  EngineMaxChips * EngineChipStateBytes + (uint32_t)sizeof(SidModelOutput)};

}  // namespace

extern "C" uint32_t EngineCallSamples(QuavetteEngine *engine, uint32_t cycles) {
  const uint32_t scaled = cycles * SampleRate + engine->cycle_remainder;
  engine->cycle_remainder = scaled % engine->clock_hz;
  return scaled / engine->clock_hz;
}

extern "C" void QuavetteEngineSetChip(QuavetteEngine *engine, uint8_t chip) {
  QuavetteEngine &e = *engine;
  if (chip > PlayerChipAuto) return;
  e.next_chip_kind = chip == PlayerChipPlain ? 0 : &accurate_chip;
  e.next_chip = chip;
  EngineChooseKind(&e);
  // Leaving an accurate chip takes one start of its own.
  if (chip == PlayerChipPlain && e.chip_kind) e.next_kind = e.next_compatible ? &plain_compatible : &plain_simple;
}
