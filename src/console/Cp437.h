// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code page 437, the character set of the screen, and its Unicode equivalents.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace frgcat {

// The Unicode character shown for a code page 437 code: the PC glyphs for the
// control codes 1-31 and 127 (a blank for 0). Raises nothing.
char32_t cp437ToUnicode(unsigned char code);

// The same as UTF-8 bytes, appended to out. Raises nothing.
void appendCp437AsUtf8(unsigned char code, std::string& out);

// The code page 437 code of a Unicode character: ASCII maps to itself (the
// control codes too); above ASCII only the 128 characters of codes 128-255;
// nothing for any other character. Raises nothing.
std::optional<unsigned char> unicodeToCp437(char32_t character);

// A UTF-8 text as code page 437 bytes; a character without a code, or a byte
// that is not valid UTF-8, becomes "?". Raises nothing.
std::string cp437FromUtf8(std::string_view utf8);

// One UTF-8 character from the front of text: its length in bytes (1-4) and
// code point. Length 0 when text holds only the beginning of a character; a
// byte that cannot start or continue a character gives length 1 and no code
// point. Raises nothing.
struct Utf8Character {
  std::size_t length = 0;
  std::optional<char32_t> codePoint;
};
Utf8Character decodeUtf8(std::string_view text);

}  // namespace frgcat
