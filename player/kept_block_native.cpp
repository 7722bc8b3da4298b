// The kept tune copy on systems without the Win32 heap: the C library's
// zeroed allocation stands in for GlobalAlloc. Only the portable build,
// which always has a C runtime, uses this file.
#include <stdlib.h>

#include "player.h"

extern "C" {

uint8_t *KeptBlockAllocate(uint32_t size) {
  return (uint8_t *)calloc(size ? size : 1, 1);
}

void KeptBlockRelease(uint8_t *block) { free(block); }

}  // extern "C"
