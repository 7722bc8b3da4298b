// Returns processor, memory and sound chip to their starting state, with
// the kept tune data placed again, so every song start begins from the
// untouched image.
#include "cpu/cpu.h"
#include "player.h"
#include "sid/oscillator.h"
#include "sid/sid.h"

extern "C" void ResetMachine(void) {
  ClearBytes(&sid_state, sizeof sid_state);
  ClearBytes(&machine_state, sizeof machine_state);
  if (kept_image.data) {
    CopyBytes(kept_image.data, machine_state.memory + kept_image.load_address, kept_image.size);
  }
  machine_state.s = 0xFF;
  for (SidVoice &v : sid_state.voices) v.noise_shift = NoiseSeed;
}
