// The player's screen: what plays and where it stands, drawn over itself
// about ten times a second.
#ifndef QUAVETTE_TOOLS_PLAY_DISPLAY_H
#define QUAVETTE_TOOLS_PLAY_DISPLAY_H

#include <cstdint>
#include <string>
#include <vector>

struct DisplayView {
  std::string file;            // the path as given
  size_t file_number = 0;      // 1-based place in the playlist
  size_t file_count = 0;
  std::string name, author, released;  // UTF-8
  unsigned song = 0, songs = 0;        // song is 1-based
  uint32_t elapsed_samples = 0;
  uint32_t length_samples = 0;         // 0: plays until a key ends it
  std::string status;                  // playing, paused, stopped, seeking
  int32_t envelopes[3] = {};           // the voices' envelope levels, 0 to 255
  bool muted[3] = {};                  // the voices left out of the mix (keys 1 to 3)
  uint32_t underruns = 0;
  std::vector<std::string> warnings;
  std::string message;                 // the last thing that went wrong, if any
};

// The whole screen as terminal output: each line cut to columns, no more
// than rows lines, drawn from the top left over what was there.
std::string DisplayFrame(const DisplayView &view, int columns, int rows);

// Text from a file or a header made harmless to print on a terminal:
// control characters (which could move the cursor or change the
// terminal's settings) become '?'.
std::string DisplayPrintable(const std::string &text);

#endif
