// SIGINT, SIGTERM and SIGHUP end a render cleanly: the handler only notes
// the signal; the render loop sees it between blocks, removes its partial
// file and ends the process by the same signal, so the caller sees the
// usual status (128 + the signal in a shell).
#ifndef QUAVETTE_TOOLS_RENDER_INTERRUPT_H
#define QUAVETTE_TOOLS_RENDER_INTERRUPT_H

void InstallInterruptHandlers();
bool InterruptRequested();
// The signal noted, 0 for none.
int InterruptSignal();
// Ends the process by the noted signal, with its default action.
[[noreturn]] void ExitForInterrupt();

#endif
