/*
 * play.c: plays a .sid file through quavette.dll and shows the time and
 * the levels while it plays.
 *
 *   i686-w64-mingw32-gcc -O2 -o play.exe play.c libquavette.dll.a
 *
 * Usage: play FILE.sid [SECONDS [SONG]]; SONG counts from 1, the tune's
 * default when left out. Exit code 0 when the tune played, 1 when the file
 * holds no tune or there is no sound device, 2 on a wrong command line.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "quavette.h"

/* Why PlayerOpenFile refused path: the file, or what its bytes are. */
static void SayWhy(const char *path) {
  static unsigned char image[0x7C + 2 + 65536];
  size_t size;
  FILE *file;
  if (PlayerGetState() == PlayerStateNoDevice) {
    fprintf(stderr, "play: no sound device could be opened\n");
    return;
  }
  file = fopen(path, "rb");
  if (!file) {
    fprintf(stderr, "play: cannot open %s: %s\n", path, strerror(errno));
    return;
  }
  size = fread(image, 1, sizeof image, file);
  fclose(file);
  switch (QuavetteCheckImage(image, (uint32_t)size)) {
    case QuavetteImageRsid:
      fprintf(stderr, "play: %s is an RSID tune, which needs a whole C64\n", path);
      break;
    case QuavetteImageTruncated:
      fprintf(stderr, "play: %s is cut short: too short for its header and data\n", path);
      break;
    case QuavetteImageNotPsid:
      fprintf(stderr, "play: %s is not a PSID tune: it does not start with \"PSID\"\n", path);
      break;
    default:
      fprintf(stderr, "play: %s cannot be played\n", path);
  }
}

int main(int argc, char **argv) {
  const TuneInfo *info;
  unsigned seconds = 10;
  int song = 0;
  if (argc < 2 || argc > 4) {
    fprintf(stderr, "usage: play FILE.sid [SECONDS [SONG]]\n");
    return 2;
  }
  if (argc > 2) seconds = (unsigned)atoi(argv[2]);
  if (argc > 3) song = atoi(argv[3]);
  if (!PlayerOpenFile(argv[1], song < 1, (uint8_t)(song - 1))) {
    SayWhy(argv[1]);
    PlayerClose();
    return 1;
  }
  /* The names are not always zero-terminated: at most 32 characters. */
  info = PlayerTuneInfo();
  printf("%.32s by %.32s, %d song(s)\n", info->name, info->author, info->song_count);

  while (PlayerGetState() == PlayerStatePlaying && PlayerGetTime() < seconds * 1000) {
    uint32_t levels = PlayerGetLevels();
    printf("\r%5.1f s  voices %3u %3u %3u  peak %3u", PlayerGetTime() / 1000.0,
           (unsigned)(levels & 0xFF), (unsigned)(levels >> 8 & 0xFF),
           (unsigned)(levels >> 16 & 0xFF), (unsigned)(levels >> 24));
    fflush(stdout);
    Sleep(100);
  }
  printf("\n");
  PlayerClose();
  return 0;
}
