/*
 * A C program that knows only the public header: it plays the tune in the
 * file named on its command line for three seconds, stops and closes.
 * Exit code 0 when the file could be read.
 */
#include <windows.h>

#include "quavette.h"

static char file_bytes[65536 + 0x7C + 2];

int main(int argc, char **argv) {
  HANDLE file;
  DWORD size = 0;
  if (argc != 2) return 2;
  file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return 1;
  ReadFile(file, file_bytes, sizeof file_bytes, &size, 0);
  CloseHandle(file);

  PlayerOpen(file_bytes, size, 1, 1, 0);
  Sleep(3000);
  PlayerStop();
  PlayerClose();
  return 0;
}
