// The library's own copying and clearing: it links into programs without
// a C runtime, so it cannot lean on memcpy and memset.
#include "engine.h"

extern "C" {

void CopyBytes(const void *source, void *destination, uint32_t count) {
  const uint8_t *from = (const uint8_t *)source;
  uint8_t *to = (uint8_t *)destination;
  for (uint32_t i = 0; i < count; i++) to[i] = from[i];
}

void ClearBytes(void *destination, uint32_t count) {
  uint8_t *to = (uint8_t *)destination;
  for (uint32_t i = 0; i < count; i++) to[i] = 0;
}

}  // extern "C"
