// The kept tune copy: fixed, zero-initialised memory from the Win32 heap.
#include "player.h"

extern "C" {

uint8_t *KeptBlockAllocate(uint32_t size) {
  return (uint8_t *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size ? size : 1);
}

void KeptBlockRelease(uint8_t *block) { GlobalFree(block); }

}  // extern "C"
