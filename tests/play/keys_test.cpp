// The player's keys from the bytes a terminal sends, however the reads cut
// them.
#include "play/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using C = Command;

struct KeyCase {
  const char *about;
  // A sequence split over two strings checks that the decoder keeps its unfinished part between
  // calls.
  std::vector<std::string> reads;  // what each read of the terminal returns
  std::vector<Command> commands;
};

// Letters placed after a sequence show where it ends: in "\033[1;5Bq" the B closes it, so q is a
// key again and gives Quit.
const KeyCase kCases[] = {
    {"every key, in the order typed", {" s\r,.pnq"},
     {C::PauseResume, C::Stop, C::Restart, C::SeekBack, C::SeekForward, C::PreviousFile,
      C::NextFile, C::Quit}},
    {"the voices' keys", {"1 2 3 4"},
     {C::ToggleVoice1, C::PauseResume, C::ToggleVoice2, C::PauseResume, C::ToggleVoice3, C::PauseResume}},
    {"Ctrl-C is the terminal's signal, not a key", {"\x03"}, {}},
    {"arrows in both cursor modes", {"\033[C\033[D\033OC\033OD"},
     {C::NextSong, C::PreviousSong, C::NextSong, C::PreviousSong}},
    {"an arrow cut after ESC", {"\033", "[C"}, {C::NextSong}},
    {"an arrow cut after ESC [", {"\033[", "D"}, {C::PreviousSong}},
    {"an arrow with a modifier is still the arrow", {"\033[1;2C"}, {C::NextSong}},
    {"other sequences do nothing, nor do their letters", {"\033[A\033[5~\033[1;5Bq"}, {C::Quit}},
    {"Alt with a key is the key", {"\033n"}, {C::NextFile}},
    {"an endless sequence is dropped, keys after it count",
     {"\033[" + std::string(100, '1'), "q"}, {C::Quit}},
};

TEST(PlayKeys, CommandsFromTerminalBytes) {
  for (const KeyCase &c : kCases) {
    // One decoder serves all reads of a case, so "\033" then "[C" can join into NextSong; a new
    // one per case keeps leftovers out of the next.
    KeyDecoder decoder;
    std::vector<Command> got;
    for (const std::string &read : c.reads) {
      // Commands of all reads run together, so a case fixes their order but not which read gave
      // them.
      for (Command command : KeysDecode(decoder, read)) got.push_back(command);
    }
    EXPECT_EQ(got, c.commands) << c.about;
  }
}

}  // namespace
