/*
 * Finds the next file that can be played and makes it the list's current one, reporting each file
 * it passes over.
 */
#include "playlist.h"

#include "header_text.h"

namespace {

bool LoadFile(Playlist &list, size_t index, const TuneCheck &check, std::string &error) {
  // Filled apart from the list, whose own fields change only once the engine has taken the image.
  Tune tune;
  if (!ReadTuneFile(list.files[index], TuneUse::Play, tune, error)) return false;
  error = check(tune);
  if (!error.empty()) return false;
  // The checks above are the loader's own, so it takes the image.
  if (!QuavetteEngineLoad(list.engine.get(), tune.image.data(), (uint32_t)tune.image.size())) {
    error = list.files[index] + " is not a PSID tune";
    return false;
  }
  list.current = index;
  list.loaded = true;
  list.tune = std::move(tune);
  const TuneInfo &tune_info = *QuavetteEngineTuneInfo(list.engine.get());
  list.name = HeaderTextUtf8(tune_info.name);
  list.author = HeaderTextUtf8(tune_info.author);
  list.released = HeaderTextUtf8(tune_info.copyright);
  const unsigned songs = PlayableSongs(list.tune.header);
  list.songs = songs ? songs : 1;
  return true;
}

}  // namespace

bool PlaylistLoadFrom(Playlist &list, size_t first, int direction, const SkipReport &skipped,
                      const TuneCheck &check) {
  // Going back from index 0 wraps to the largest size_t, which fails the bound and ends the loop:
  // from 1 it tries 1, then 0.
  for (size_t i = first; i < list.files.size(); i += (size_t)(ptrdiff_t)direction) {
    std::string error;
    if (LoadFile(list, i, check, error)) return true;
    skipped(error);
  }
  return false;
}
