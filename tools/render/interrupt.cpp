#include "interrupt.h"

#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t noted_signal = 0;

extern "C" void NoteSignal(int signal_number) { noted_signal = signal_number; }

const int kSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

}  // namespace

#ifdef _WIN32
void InstallInterruptHandlers() {
  for (int s : kSignals) std::signal(s, NoteSignal);
}
#else
#include <signal.h>

void InstallInterruptHandlers() {
  // No SA_RESTART: a write or a wait that the signal interrupts returns,
  // so the loop around it notices at once.
  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaction(s, &action, nullptr);
}
#endif

bool InterruptRequested() { return noted_signal != 0; }

int InterruptSignal() { return noted_signal; }

void ExitForInterrupt() {
  const int s = noted_signal ? (int)noted_signal : SIGTERM;
  std::signal(s, SIG_DFL);
#ifndef _WIN32
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, s);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
#endif
  std::raise(s);
  std::_Exit(128 + s);  // only if the signal's default action did not end the process
}
