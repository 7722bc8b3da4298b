// Raw mode: no line editing and no echo. The signal keys stay: Ctrl-C
// interrupts the player as it does any program (so a shell loop over
// files ends with it), and Ctrl-Z suspends it; the loop restores the
// terminal for both (signals.h). Output processing stays on, so a newline
// still returns the carriage.
#include "terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// What TerminalEnter found, for TerminalRestore; written before the flag
// is raised, so a signal handler sees either nothing or all of it.
termios saved_settings;
volatile sig_atomic_t entered = 0;
volatile sig_atomic_t on_alternate_screen = 0;

const char kEnterScreen[] = "\033[?1049h\033[?25l\033[H\033[2J";
const char kLeaveScreen[] = "\033[?25h\033[?1049l";

void WriteRaw(const char *text, size_t size) {
  while (size) {
    const ssize_t n = write(STDOUT_FILENO, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= (size_t)n;
  }
}

}  // namespace

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool TerminalEnter(bool show_display) {
  termios raw;
  if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) return false;
  raw = saved_settings;
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  entered = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    entered = 0;
    return false;
  }
  if (show_display) {
    on_alternate_screen = 1;
    WriteRaw(kEnterScreen, sizeof kEnterScreen - 1);
  }
  return true;
}

void TerminalRestore() {
  if (on_alternate_screen) {
    on_alternate_screen = 0;
    WriteRaw(kLeaveScreen, sizeof kLeaveScreen - 1);
  }
  if (entered) {
    entered = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
  }
}

std::string TerminalReadKeys() {
  std::string keys;
  char chunk[64];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return keys;
    keys.append(chunk, (size_t)n);
    if ((size_t)n < sizeof chunk) return keys;
  }
}

void TerminalSize(int &columns, int &rows) {
  winsize size;
  const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
  columns = known && size.ws_col > 0 ? size.ws_col : 80;
  rows = known && size.ws_row > 0 ? size.ws_row : 24;
}

bool TerminalWrite(const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}
