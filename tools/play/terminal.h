// The terminal the player runs on: keys one at a time without echo, the
// display on the alternate screen, and the terminal as it was on every way
// out (q, a signal, an error, a crash).
#ifndef QUAVETTE_TOOLS_PLAY_TERMINAL_H
#define QUAVETTE_TOOLS_PLAY_TERMINAL_H

#include <cstddef>
#include <cstdint>
#include <string>

// true when standard input and output are both a terminal.
bool TerminalAvailable();

// Raw keys on standard input; with show_display, the alternate screen and
// no cursor on standard output. false when the terminal refuses.
bool TerminalEnter(bool show_display);

// Back to the settings and screen found at TerminalEnter. Safe to call
// more than once and from a signal handler.
void TerminalRestore();

// Reads the keys typed so far without waiting; empty when there are none.
std::string TerminalReadKeys();

// The size of the terminal on standard output (80 x 24 when it does not say).
void TerminalSize(int &columns, int &rows);

// Writes all of text to standard output; false when it cannot.
bool TerminalWrite(const std::string &text);

#endif
