// The player's keys, from the bytes a terminal sends for them.
#ifndef QUAVETTE_TOOLS_PLAY_KEYS_H
#define QUAVETTE_TOOLS_PLAY_KEYS_H

#include <string>
#include <vector>

enum class Command {
  PauseResume,   // space
  Stop,          // s
  Restart,       // Enter: the song again from its start
  PreviousSong,  // Left
  NextSong,      // Right
  SeekBack,      // ,  10 s back
  SeekForward,   // .  10 s on
  PreviousFile,  // p
  NextFile,      // n
  Quit,          // q (Ctrl-C is SIGINT)
  ToggleVoice1,  // 1: voice 1 muted or heard again
  ToggleVoice2,  // 2
  ToggleVoice3,  // 3
};

// A terminal sends the arrow keys as escape sequences, which a read may
// cut in two: the unfinished tail waits here for the next read.
struct KeyDecoder {
  std::string pending;
};

// The commands in bytes, in the order typed; other keys are ignored.
std::vector<Command> KeysDecode(KeyDecoder &decoder, const std::string &bytes);

#endif
