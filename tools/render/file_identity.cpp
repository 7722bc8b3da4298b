/*
 * Turns a path into a volume number plus a file number, using the Windows file API or POSIX stat;
 * a false return leaves the caller's identity untouched.
 */
#include "file_identity.h"

#ifdef _WIN32
#include <windows.h>

bool GetFileIdentity(const std::string &path, FileIdentity &identity) {
  // Access 0 asks for attributes only, and the backup flag lets a directory be opened too.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return false;
  identity.device = info.dwVolumeSerialNumber;
  // High half 1 and low half 2 give 0x100000002.
  identity.node = (uint64_t)info.nFileIndexHigh << 32 | info.nFileIndexLow;
  return true;
}

#else
#include <sys/stat.h>

bool GetFileIdentity(const std::string &path, FileIdentity &identity) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  identity.device = (uint64_t)st.st_dev;
  identity.node = (uint64_t)st.st_ino;
  return true;
}
#endif
