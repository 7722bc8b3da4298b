// The register file. A store only records the byte, except that a CONTROL
// store moves the voice's envelope between release and attack at once:
// the gate is an edge the chip acts on when it happens, everything else is
// picked up when the next block is rendered.
#include "oscillator.h"
#include "sid.h"

extern "C" {

void SidReset(SidState *sid) {
  uint8_t *bytes = (uint8_t *)sid;
  for (uint32_t i = 0; i < sizeof *sid; i++) bytes[i] = 0;
  for (SidVoice &v : sid->voices) v.noise_shift = NoiseSeed;
}

void SidWriteChip(void *sid, uint8_t register_number, uint8_t value) {
  SidWriteRegister((SidState *)sid, register_number, value);
}

void SidWriteRegister(SidState *sid, uint8_t register_number, uint8_t value) {
  if (register_number > 24) return;  // $D419-$D41F: nothing to write there
  sid->registers[register_number] = value;
  if (register_number >= 21) return;

  const uint8_t voice = register_number / 7;
  if (register_number - voice * 7 != 4) return;

  SidVoice &v = sid->voices[voice];
  if ((value & 0x01) == 0) {
    v.envelope_state = EnvelopeRelease;
  } else if (v.envelope_state == EnvelopeRelease) {
    v.envelope_state = EnvelopeAttack;  // from the level reached, not from 0
  }
}

}  // extern "C"
