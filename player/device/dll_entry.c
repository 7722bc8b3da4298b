/*
 * The entry of quavette.dll. The library needs no set-up of its own (no
 * static constructors, its records start zeroed), so every notice is
 * accepted as it comes. Nothing is done at unloading: a program calls
 * PlayerClose before it frees the DLL, since an audio thread still running
 * in unloaded code would crash, and ending a thread under the loader's
 * lock would deadlock.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

BOOL WINAPI QuavetteDllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
