#include "signals.h"

#include <unistd.h>

#include <csignal>

#include "terminal.h"

namespace {

volatile sig_atomic_t quit_signal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t suspend_asked = 0;

void OnQuit(int number) {
  if (quit_signal != 0) {
    // The loop did not get round to it: the program is stuck somewhere.
    TerminalRestore();
    _exit(128 + number);
  }
  quit_signal = number;
}

void OnResize(int) { resized = 1; }

void OnSuspend(int) { suspend_asked = 1; }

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
  Handle(SIGTSTP, OnSuspend, SA_RESTART);
  // A closed pipe (the per-song lines, a capture) is a failed write, not a kill.
  Handle(SIGPIPE, SIG_IGN, 0);
  for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Handle(number, OnCrash, SA_RESETHAND);
}

int SignalsQuitRequested() { return quit_signal; }

bool SignalsTakeSuspend() {
  if (!suspend_asked) return false;
  suspend_asked = 0;
  return true;
}

void SignalsSuspendNow() {
  Handle(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  // Continued (fg): the next Ctrl-Z is ours again.
  Handle(SIGTSTP, OnSuspend, SA_RESTART);
  resized = 1;  // the screen is to be drawn whole again
}

void SignalsEndByRequest() {
  const int number = quit_signal;
  // SIGQUIT's own action dumps core: that is for a program that failed.
  if (number == 0 || number == SIGQUIT) return;
  Handle(number, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(number);
}

bool SignalsTakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}
