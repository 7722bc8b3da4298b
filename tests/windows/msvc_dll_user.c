/*
 * A program built as Microsoft's tools build one: compiled for the MSVC
 * ABI and linked by an MSVC-style linker against an import library made
 * from quavette.def alone, without any C runtime. It calls into
 * quavette.dll and reads its exported data. Exit code 0 when every answer
 * is the one a player with nothing loaded gives.
 */
#define QUAVETTE_DLL
#include "quavette.h"

int ProgramStart(void) {
  if (PlayerGetState() != PlayerStateClosed) return 1;
  if (PlayerTuneInfo() != &tune_info) return 2;      /* the data import */
  if (tune_info.song_count != 0) return 3;
  if (PlayerValidateImage(0, 0) != 0) return 4;
  if (PlayerStartSong(0) != 0) return 5;             /* no song before a load */
  if (PlayerOpenFile("no such file.sid", 1, 0) != 0) return 6;
  if (PlayerGetTime() != 0 || PlayerGetLevels() != 0) return 7;
  return 0;
}
