#include "keys.h"

namespace {

const char kEscape = '\033';
// Longer than any sequence a terminal sends for a key: what does not end
// by then is noise, dropped so that it cannot grow without bound.
const size_t kLongestSequence = 32;

bool CommandForKey(char key, Command &command) {
  switch (key) {
    case ' ': command = Command::PauseResume; return true;
    case 's': case 'S': command = Command::Stop; return true;
    case '\r': case '\n': command = Command::Restart; return true;
    case ',': case '<': command = Command::SeekBack; return true;
    case '.': case '>': command = Command::SeekForward; return true;
    case 'p': case 'P': command = Command::PreviousFile; return true;
    case 'n': case 'N': command = Command::NextFile; return true;
    case 'q': case 'Q': command = Command::Quit; return true;
    case '1': command = Command::ToggleVoice1; return true;
    case '2': command = Command::ToggleVoice2; return true;
    case '3': command = Command::ToggleVoice3; return true;
    default: return false;
  }
}

bool CommandForArrow(char final_byte, Command &command) {
  if (final_byte == 'C') command = Command::NextSong;
  else if (final_byte == 'D') command = Command::PreviousSong;
  else return false;
  return true;
}

// The length of the escape sequence at the start of text (ESC [ params
// final, or ESC O final), 0 when text ends before the sequence does.
size_t SequenceLength(const std::string &text, size_t at) {
  if (at + 1 >= text.size()) return 0;
  const char kind = text[at + 1];
  if (kind == 'O') return at + 2 < text.size() ? 3 : 0;
  if (kind != '[') return 1;  // a lone ESC, or Alt with a key: the ESC alone is dropped
  for (size_t i = at + 2; i < text.size(); i++) {
    const unsigned char c = (unsigned char)text[i];
    if (c >= 0x40 && c <= 0x7E) return i - at + 1;
  }
  return 0;
}

}  // namespace

std::vector<Command> KeysDecode(KeyDecoder &decoder, const std::string &bytes) {
  std::string text = decoder.pending + bytes;
  decoder.pending.clear();
  std::vector<Command> commands;
  Command command;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != kEscape) {
      if (CommandForKey(text[i], command)) commands.push_back(command);
      i++;
      continue;
    }
    const size_t length = SequenceLength(text, i);
    if (length == 0) {
      if (text.size() - i < kLongestSequence) decoder.pending = text.substr(i);
      break;
    }
    if (length > 1 && CommandForArrow(text[i + length - 1], command)) commands.push_back(command);
    i += length;
  }
  return commands;
}
