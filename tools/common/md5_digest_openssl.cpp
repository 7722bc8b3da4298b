/*
 * Computes the digest in one OpenSSL call and spells it as hex, high nibble first; any failure
 * gives an empty string.
 */
#include <openssl/evp.h>

#include "md5_digest.h"

std::string Md5Hex(const uint8_t *bytes, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes, size, digest, &length, EVP_md5(), nullptr) != 1 || length != 16) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; i++) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}
