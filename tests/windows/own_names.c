/*
 * A program with names of its own that the library uses inside: it must
 * link against libquavette.a and keep them apart from the library's. It
 * renders the tune in the file named on its command line through the
 * portable engine and checks that its own sid_state stayed untouched.
 * Exit code 0 when both hold.
 */
#include <stdio.h>

#include "quavette.h"

int sid_state[4] = {1, 2, 3, 4};
int CopyBytes(int x) { return x + 1; }
void ResetMachine(void) { sid_state[0] = -1; }
int CpuStep(void) { return 7; }

static unsigned char image[70000];
static int16_t samples[44100];

int main(int argc, char **argv) {
  FILE *file;
  size_t size;
  uint32_t i, heard = 0;
  if (argc != 2 || !(file = fopen(argv[1], "rb"))) return 2;
  size = fread(image, 1, sizeof image, file);
  fclose(file);
  if (!PlayerLoad(image, (uint32_t)size)) return 3;
  PlayerRender(samples, 44100);
  for (i = 0; i < 44100; i++) heard |= samples[i] != 0;
  if (!heard) return 4;
  if (sid_state[0] != 1 || sid_state[3] != 4 || CopyBytes(1) != 2 || CpuStep() != 7) return 5;
  printf("own names kept apart from the library's\n");
  return 0;
}
