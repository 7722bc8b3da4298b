// quavette-play: plays PSID tunes in real time through ALSA, with keys and
// a display on a terminal, or one line per song without one.
#include <cstdio>
#include <string>

#include "alsa_output.h"
#include "options.h"
#include "player.h"
#include "playback.h"
#include "signals.h"
#include "song_lengths.h"
#include "terminal.h"

namespace {

int Fail(const std::string &message) {
  std::fprintf(stderr, "quavette-play: %s\n", message.c_str());
  return 1;
}

// The database named by --songlengths must be there; the one $HVSC_BASE
// points at is only used when it is.
bool LoadSongLengths(const PlayOptions &options, SongLengths &lengths, std::string &error) {
  const std::string path = SongLengthsPath(options.song_lengths);
  if (path.empty() || lengths.Load(path, error)) return true;
  if (!options.song_lengths.empty()) return false;
  std::fprintf(stderr, "quavette-play: warning: %s\n", error.c_str());
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  PlayOptions options;
  std::string error;
  switch (ParseOptions(argc, argv, options, error)) {
    case ParseResult::Exit: return 0;
    case ParseResult::Fail: return Fail(error);
    case ParseResult::Play: break;
  }
  SongLengths lengths;
  if (!LoadSongLengths(options, lengths, error)) return Fail(error);

  // From the first load on.
  if (options.compatible) PlayerSetMachine(PlayerMachineCompatible);
  SignalsInstall();
  AlsaOutput output;
  if (!AlsaOpen(output, options.device, error)) return Fail(error);

  PlaybackSetup setup = {&options, &lengths, &output, false, false};
  if (TerminalAvailable() && TerminalEnter(!options.quiet)) {
    setup.keys = true;
    setup.display = !options.quiet;
  }
  const int code = PlaybackRun(setup);
  TerminalRestore();
  AlsaClose(output);
  return code;
}
