// quavette-play: plays PSID tunes in real time through ALSA, with keys and
// a display on a terminal, or one line per song without one.
#include <cstdio>
#include <string>

#include "alsa_output.h"
#include "options.h"
#include "playback.h"
#include "signals.h"
#include "song_lengths.h"
#include "terminal.h"

namespace {

int Fail(const std::string &message) {
  std::fprintf(stderr, "quavette-play: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  PlayOptions options;
  std::string error;
  switch (ParseToolOptions(Tool::Play, argc, argv, options, error)) {
    case OptionsOutcome::Done: return 0;
    case OptionsOutcome::Failed: return Fail(error);
    case OptionsOutcome::Run: break;
  }
  SongLengths lengths;
  std::string warning;
  if (!LoadToolSongLengths(options.songlengths, lengths, error, warning)) return Fail(error);
  if (!warning.empty()) std::fprintf(stderr, "quavette-play: warning: %s\n", warning.c_str());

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
  // Ended by Ctrl-C or a signal: as that signal ends a program, so that a
  // shell loop over files stops too.
  SignalsEndByRequest();
  return code;
}
