// The MD5 of a whole file, as song-length databases key their entries:
// 32 lowercase hex digits. Computed by the system's maintained library
// (OpenSSL; on Windows the system's CNG), never by code of our own.
#ifndef QUAVETTE_TOOLS_COMMON_MD5_DIGEST_H
#define QUAVETTE_TOOLS_COMMON_MD5_DIGEST_H

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when the library cannot compute it.
std::string Md5Hex(const uint8_t *bytes, size_t size);

#endif
