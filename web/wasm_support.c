/* The two library routines clang emits on its own for copies and clears
   in the engine; the module has no C library to take them from. */
#include <stddef.h>

void *memcpy(void *destination, const void *source, size_t count) {
  unsigned char *d = destination;
  const unsigned char *s = source;
  while (count--) *d++ = *s++;
  return destination;
}

void *memset(void *destination, int value, size_t count) {
  unsigned char *d = destination;
  while (count--) *d++ = (unsigned char)value;
  return destination;
}
