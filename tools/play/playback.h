// The player's loop: renders the song in play into the device as the
// device makes room, reads the keys, redraws the display, and moves on
// through the playlist when a song has played its length.
#ifndef QUAVETTE_TOOLS_PLAY_PLAYBACK_H
#define QUAVETTE_TOOLS_PLAY_PLAYBACK_H

#include "alsa_output.h"
#include "options.h"
#include "song_lengths.h"

struct PlaybackSetup {
  const PlayOptions *options;
  const SongLengths *lengths;
  AlsaOutput *output;
  bool keys;     // standard input is a terminal in raw mode
  bool display;  // the screen is drawn; else one line per song started
};

// Plays the playlist to its end or until a quit, and returns the exit
// code: 0, 1 when no file could be played or the device failed, 128 plus
// the signal's number after a request to end.
int PlaybackRun(const PlaybackSetup &setup);

#endif
