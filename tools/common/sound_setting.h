// The tools' names for the engine's machine and sound chip settings, and
// what the chip setting makes of a tune's header, for --info.
#ifndef QUAVETTE_TOOLS_SOUND_SETTING_H
#define QUAVETTE_TOOLS_SOUND_SETTING_H

#include <cstdint>
#include <string>

#include "quavette.h"

// "simple" or "compatible"; false for anything else.
bool ParseMachineName(const std::string &name, uint8_t &machine);
// "plain", "6581", "8580" or "auto"; false for anything else.
bool ParseChipName(const std::string &name, uint8_t &chip);

// The lines of --info on the chips a song plays with this setting: the
// clock, each chip's model and address, the header's chips that play nowhere.
std::string SoundLines(const QuavetteHeader &header, uint8_t chip);

#endif
