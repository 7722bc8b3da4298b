/*
 * Holds the assembly's dialog identifiers (demo_ids.inc, turned into
 * defines by the build) against demo_ids.h, which the resource script and
 * the C program use. Compiled, never linked: an identifier missing or
 * changed on either side stops the build here.
 */
#include "demo_ids.h"
#include "demo_ids_asm.h"

#define SAME_ID(name) _Static_assert(Asm##name == name, "demo_ids.inc disagrees with demo_ids.h about " #name)

SAME_ID(IconId);
SAME_ID(DialogTemplateId);
SAME_ID(BuiltInTuneId);
SAME_ID(ExitButtonId);
SAME_ID(InfoTextId);
SAME_ID(OpenButtonId);
SAME_ID(NextButtonId);
SAME_ID(PreviousButtonId);
SAME_ID(PauseButtonId);
SAME_ID(StopButtonId);
SAME_ID(PlayButtonId);
SAME_ID(SongNumberId);
