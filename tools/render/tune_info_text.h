// The --info text of a tune: first the header as the demo's info panel
// shows it, then what the panel leaves out (format, each song's speed and
// length, the clock and chip flags, the data range).
#ifndef QUAVETTE_TOOLS_RENDER_TUNE_INFO_TEXT_H
#define QUAVETTE_TOOLS_RENDER_TUNE_INFO_TEXT_H

#include <cstdint>
#include <string>

#include "song_lengths.h"
#include "tune_file.h"

// Loads the tune into an engine on the machine (PlayerMachineSimple or
// PlayerMachineCompatible) to find its play address.
std::string TuneInfoText(const Tune &tune, const SongLengths &db, uint8_t machine);

#endif
