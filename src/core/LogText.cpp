// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LogText.h"

#include <cstdio>

namespace frgcat {

namespace {

// Escapes text for the log byte by byte: quotedValue also adds quotes and escapes quotes and
// backslashes, printableLine touches control bytes only.
bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void appendEscape(std::string& out, unsigned char byte) {
  // Room for backslash, x, two digits and the terminator.
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

}  // namespace

std::string quotedValue(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, so UTF-8 bytes from 0x80 up are not negative and taken for control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') out += '\\';
    if (isControl(byte)) appendEscape(out, byte);
    else out += c;
  }
  return out + "\"";
}

std::string printableLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (isControl(byte)) appendEscape(out, byte);
    else out += c;
  }
  return out;
}

}  // namespace frgcat
