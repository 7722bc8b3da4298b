/*
 * The few Win32 and WinMM types the player's records hold. The Windows
 * build takes them from the system headers; the portable build, which
 * renders without a device, gets stand-ins of the same shape so that
 * PlayerState is one record on both.
 */
#ifndef QUAVETTE_PLATFORM_H
#define QUAVETTE_PLATFORM_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>
#else
#include <stdint.h>
typedef void *HANDLE;
typedef void *HWAVEOUT;
typedef struct WAVEHDR {
  char *lpData;
  uint32_t dwBufferLength;
  uint32_t dwBytesRecorded;
  uintptr_t dwUser;
  uint32_t dwFlags;
  uint32_t dwLoops;
  struct WAVEHDR *lpNext;
  uintptr_t reserved;
} WAVEHDR;
typedef struct MMTIME {
  uint32_t wType;
  union {
    uint32_t cb;
    uint32_t sample;
  } u;
} MMTIME;
#endif

#endif
