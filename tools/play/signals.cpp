#include "signals.h"

#include <unistd.h>

#include <csignal>

#include "terminal.h"

namespace {

volatile sig_atomic_t quit_signal = 0;
volatile sig_atomic_t resized = 0;

void OnQuit(int number) {
  if (quit_signal != 0) {
    // The loop did not get round to it: the program is stuck somewhere.
    TerminalRestore();
    _exit(128 + number);
  }
  quit_signal = number;
}

void OnResize(int) { resized = 1; }

void OnCrash(int number) {
  // The handler was reset on entry: raising again ends the program as the
  // crash would have, after the terminal is given back.
  TerminalRestore();
  raise(number);
}

void Handle(int number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

}  // namespace

void SignalsInstall() {
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) Handle(number, OnQuit, 0);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  // A closed pipe (the per-song lines, a capture) is a failed write, not a kill.
  Handle(SIGPIPE, SIG_IGN, 0);
  for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Handle(number, OnCrash, SA_RESETHAND);
}

int SignalsQuitRequested() { return quit_signal; }

bool SignalsTakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}
