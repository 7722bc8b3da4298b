// The signals the player answers: a request to end (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) is taken by the loop, which stops the sound and
// restores the terminal on its way out; a second request, or a crash,
// restores the terminal at once and ends the program.
#ifndef QUAVETTE_TOOLS_PLAY_SIGNALS_H
#define QUAVETTE_TOOLS_PLAY_SIGNALS_H

void SignalsInstall();

// The number of the first request to end, else 0.
int SignalsQuitRequested();

// true once after each change of the terminal's size.
bool SignalsTakeResize();

#endif
