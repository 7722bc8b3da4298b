// The output volume. The ring holds 320 ms of blocks the device has not
// played yet; a new volume rewrites all of them from their unscaled copies,
// so it is heard at the device's next read instead of a ring later. It is
// the player's, not the tune's: it holds across songs, opens and closes.
#include "device.h"

extern "C" {

void PlayerSetVolume(uint16_t volume) {
  PlayerState &p = player_state;
  if (volume > FullVolume) volume = FullVolume;
  PlayerEnterRender();
  p.attenuation = (uint16_t)(FullVolume - volume);
  // Before the first open the ring is empty and its first fill is scaled.
  if (p.running) {
    for (uint32_t s = 0; s < RingSegments; s++) WriteSegment(s);
  }
  PlayerLeaveRender();
}

}  // extern "C"
