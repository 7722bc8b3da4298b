/*
 * Turns fixed-size Latin-1 header fields into printable UTF-8, cutting at the first zero byte
 * before anything is converted.
 */
#include "header_text.h"

std::string Latin1ToUtf8(const std::string &latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (char byte : latin1) {
    // Without the cast, bytes from 0x80 up could sign-extend and miss the range tests.
    const unsigned c = (unsigned char)byte;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out += '?';
    } else if (c < 0x80) {
      out += (char)c;
    } else {
      // U+0080 to U+00FF: two bytes, 110000xx 10xxxxxx.
      out += (char)(0xC0 | c >> 6);
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string HeaderTextUtf8(const char *field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) n++;
  return Latin1ToUtf8(std::string(field, n));
}
