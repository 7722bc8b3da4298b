/*
 * The demo dialog's resource and control identifiers, in one place for
 * every reader: demo.rc and demo_c.c include this file, the assembly reads
 * asm/demo_ids.inc (the build stops when the two disagree), and the
 * end-to-end tests parse it. Plain defines, since the resource compiler
 * reads them too.
 */
#ifndef QUAVETTE_DEMO_IDS_H
#define QUAVETTE_DEMO_IDS_H

#define IconId 101
#define DialogTemplateId 102
#define BuiltInTuneId 103

#define ExitButtonId 1001
#define InfoTextId 1002
#define OpenButtonId 1003
#define NextButtonId 1004
#define PreviousButtonId 1005
#define PauseButtonId 1006
#define StopButtonId 1007
#define PlayButtonId 1008
#define SongNumberId 1009

#endif
