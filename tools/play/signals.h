// The signals the player answers: a request to end (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) is taken by the loop, which stops the sound and
// restores the terminal on its way out, and then ends the program by the
// same signal, as a shell expects; a second request, or a crash, restores
// the terminal at once and ends the program. A request to suspend
// (SIGTSTP: Ctrl-Z) is taken by the loop too, which gives the terminal
// back before it stops and takes it again when continued.
#ifndef QUAVETTE_TOOLS_PLAY_SIGNALS_H
#define QUAVETTE_TOOLS_PLAY_SIGNALS_H

void SignalsInstall();

// The number of the first request to end, else 0.
int SignalsQuitRequested();

// true once after each change of the terminal's size.
bool SignalsTakeResize();

// true once after each request to suspend.
bool SignalsTakeSuspend();

// Stops the process as SIGTSTP would; returns when it is continued.
void SignalsSuspendNow();

// Ends the process by the request's signal (the terminal restored first
// by the caller); returns only where that signal would not end it.
void SignalsEndByRequest();

#endif
