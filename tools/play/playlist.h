// The files given on the command line, played one after another: the one
// in play is loaded into the engine, a file that cannot be played is
// reported and passed over.
#ifndef QUAVETTE_TOOLS_PLAY_PLAYLIST_H
#define QUAVETTE_TOOLS_PLAY_PLAYLIST_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "owned_engine.h"
#include "tune_file.h"

struct Playlist {
  Engine engine;                      // what the list plays on
  std::vector<std::string> files;
  size_t current = 0;                 // index into files of the tune loaded
  bool loaded = false;                // a tune of the list is in the engine
  Tune tune;                          // the file in the engine, for its song lengths
  std::string name, author, released; // UTF-8
  unsigned songs = 1;                 // at least 1, even when the header says 0
};

// Told of each file passed over, with the reason in one line.
typedef std::function<void(const std::string &why)> SkipReport;

// Asked of each file read, before it is loaded: empty when it may play,
// else why not.
typedef std::function<std::string(const Tune &tune)> TuneCheck;

// Loads the first file that plays (and passes check), from index first on
// in steps of direction (+1 or -1), and starts its default song. false
// when none does: then nothing has changed.
bool PlaylistLoadFrom(Playlist &list, size_t first, int direction, const SkipReport &skipped,
                      const TuneCheck &check);

#endif
