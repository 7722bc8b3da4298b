/*
 * Computes the digest through a CNG provider opened and closed within each call, and spells it as
 * lowercase hex.
 */
#include <windows.h>
#include <bcrypt.h>

#include "md5_digest.h"

std::string Md5Hex(const uint8_t *bytes, size_t size) {
  unsigned char digest[16];
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0) != 0) return "";
  // BCryptHash takes a 32-bit length; a tune file is far below that.
  const bool done = size <= 0xFFFFFFFFu &&
                    BCryptHash(algorithm, nullptr, 0, (PUCHAR)bytes, (ULONG)size, digest, sizeof digest) == 0;
  // Closed before the result is tested, so that a failed or skipped hash leaks no handle.
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!done) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}
