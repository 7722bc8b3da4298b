// The texts of a PSID header (name, author, copyright): 32 bytes each, in
// Latin-1, ended by a zero byte or by the field's end. Terminals and files
// want UTF-8, and a text that reaches a terminal must not be able to drive
// it, so control characters become '?'.
#ifndef QUAVETTE_TOOLS_COMMON_HEADER_TEXT_H
#define QUAVETTE_TOOLS_COMMON_HEADER_TEXT_H

#include <cstddef>
#include <string>

// Latin-1 bytes as UTF-8; C0 and C1 control characters and DEL as '?'.
std::string Latin1ToUtf8(const std::string &latin1);

// A header text field of `size` bytes (32 in a PSID header) as UTF-8.
std::string HeaderTextUtf8(const char *field, size_t size = 32);

#endif
