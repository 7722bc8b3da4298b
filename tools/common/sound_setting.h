// What the chip setting makes of a tune's header, for --info.
#ifndef QUAVETTE_TOOLS_SOUND_SETTING_H
#define QUAVETTE_TOOLS_SOUND_SETTING_H

#include <cstdint>
#include <string>

#include "quavette.h"

// The lines of --info on the chips a song plays with this setting
// (PlayerChipPlain, ...): the clock, each chip's model and address, the
// header's chips that play nowhere.
std::string SoundLines(const QuavetteHeader &header, uint8_t chip);

#endif
