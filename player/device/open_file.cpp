// Opening a tune by file name. The file is untrusted: whatever it holds,
// it is read into a fixed buffer and goes through PlayerOpen's own checks,
// so a file that cannot be read or holds no tune leaves the tune in play.
//
// Only the first PsidLongestImage bytes can change what an image plays
// (the loader reads one byte of the data offset and places at most 64 KiB),
// so a longer file is read that far and no further.
//
// It calls the rest of the player through quavette.h alone, so it is an
// object of its own in the shipped archive, linked only into programs that
// open files by name.
#include "device.h"

extern "C" {

typedef struct FileImage {
  uint8_t bytes[PsidLongestImage];
} FileImage;

static FileImage file_image;

// Bytes read, up to the buffer's size; 0 when the path names no plain file
// (a pipe or a device could block a read for ever).
static uint32_t ReadTuneFile(const char *path) {
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  uint32_t size = 0;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    DWORD got = 1;
    while (got && size < sizeof file_image.bytes) {
      if (!ReadFile(file, file_image.bytes + size, sizeof file_image.bytes - size, &got, 0)) {
        size = 0;
        break;
      }
      size += got;
    }
  }
  CloseHandle(file);
  return size;
}

uint8_t PlayerOpenFile(const char *path, uint8_t use_default_song, uint8_t song) {
  if (!path) return 0;
  const uint32_t size = ReadTuneFile(path);
  if (QuavetteCheckImage(file_image.bytes, size) != QuavetteImagePsid) return QuavetteLoadRefused;
  PlayerOpen(file_image.bytes, size, 1, use_default_song, song);
  return PlayerGetState() == PlayerStatePlaying;
}

}  // extern "C"
