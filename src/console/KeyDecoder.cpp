// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/Cp437.h"

namespace frgcat {

namespace {

constexpr std::int64_t kEscQuietMs = 50;
constexpr char kEsc = '\x1b';

struct Sequence {
  std::string_view bytes;  // after the ESC
  int scanCode;
};

// Cursor, editing and function keys as xterm, VT220, rxvt and the Linux console send them.
constexpr std::array<Sequence, 54> kSequences{{
    {"[A", 72},     {"[B", 80},     {"[C", 77},     {"[D", 75},     {"OA", 72},     {"OB", 80},     {"OC", 77},
    {"OD", 75},     {"[H", 71},     {"[1~", 71},    {"OH", 71},     {"[7~", 71},    {"[F", 79},     {"[4~", 79},
    {"OF", 79},     {"[8~", 79},    {"[2~", 82},    {"[3~", 83},    {"[5~", 73},    {"[6~", 81},    {"OP", 59},
    {"OQ", 60},     {"OR", 61},     {"OS", 62},     {"[11~", 59},   {"[12~", 60},   {"[13~", 61},   {"[14~", 62},
    {"[15~", 63},   {"[17~", 64},   {"[18~", 65},   {"[19~", 66},   {"[20~", 67},   {"[21~", 68},   {"[23~", 133},
    {"[24~", 134},  {"[[A", 59},    {"[[B", 60},    {"[[C", 61},    {"[[D", 62},    {"[[E", 63},    {"[1;5D", 115},
    {"[1;5C", 116}, {"[1;5F", 117}, {"[4;5~", 117}, {"[1;5H", 119}, {"[1;5~", 119}, {"[6;5~", 118}, {"[5;5~", 132},
    {"O5D", 115},   {"O5C", 116},   {"Od", 115},    {"Oc", 116},    {"[E", 76},
}};

// PC scan codes of the letter keys, A to Z, for Alt with a letter.
constexpr std::array<int, 26> kLetterScanCodes{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::string scanKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Alt with a letter, either case: code 0 and the letter key's scan code.
std::string altLetter(char letter) {
  const int index = letter >= 'a' ? letter - 'a' : letter - 'A';
  return scanKey(kLetterScanCodes[static_cast<std::size_t>(index)]);
}

std::optional<int> lookUp(std::string_view bytes) {
  for (const Sequence& s : kSequences)
    if (s.bytes == bytes) return s.scanCode;
  // Shift, Alt and the other modifiers on an arrow: the arrow itself.
  if (bytes.size() >= 5 && bytes.substr(0, 3) == "[1;") {
    const char final = bytes.back();
    if (final >= 'A' && final <= 'D') return lookUp(std::string{'[', final});
  }
  return std::nullopt;
}

// How many bytes of a control sequence starting "ESC [" are there: 0 while it
// is still incomplete. Parameters and intermediates, then one final byte.
std::size_t csiLength(std::string_view text) {
  std::size_t i = 2;
  if (i < text.size() && text[i] == '[') {  // the Linux console's F1-F5: ESC [ [ letter
    if (i + 1 >= text.size()) return 0;
    const auto final = static_cast<unsigned char>(text[i + 1]);
    // Anything but a final byte breaks it off and stands alone (Ctrl+C, Enter).
    return final >= 0x40 && final <= 0x7E ? i + 2 : i + 1;
  }
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x40 && b <= 0x7E) return i + 1;
    if (b < 0x20 || b > 0x3F) return i;  // broken off: drop what came so far
    ++i;
  }
  return 0;
}

std::size_t decodeEscape(std::string_view text, std::vector<std::string>& keys) {
  if (text.size() < 2) return 0;
  const char second = text[1];
  if (second == '[') {
    const std::size_t length = csiLength(text);
    if (length == 0) return 0;
    if (const std::optional<int> scan = lookUp(text.substr(1, length - 1))) keys.push_back(scanKey(*scan));
    return length;  // an unknown sequence is swallowed whole
  }
  if (second == 'O') {
    if (text.size() < 3) return 0;
    std::size_t length = 3;
    if (text[2] >= '0' && text[2] <= '9') {  // a modifier before the final letter
      if (text.size() < 4) return 0;
      length = 4;
    }
    const auto final = static_cast<unsigned char>(text[length - 1]);
    if (final >= 0x40 && final <= 0x7E) {
      if (const std::optional<int> scan = lookUp(text.substr(1, length - 1))) keys.push_back(scanKey(*scan));
      return length;
    }
    keys.push_back(altLetter('O'));  // Alt+O, then the byte on its own
    return 2;
  }
  if (isLetter(second)) {
    keys.push_back(altLetter(second));
    return 2;
  }
  keys.emplace_back(1, kEsc);  // an Esc that nothing follows up: the next byte stands alone
  return 1;
}

// Decodes the key at the front of text into keys; returns the bytes used, 0
// when text holds only the beginning of a key.
std::size_t decodeOne(std::string_view text, std::vector<std::string>& keys) {
  const char first = text[0];
  if (first == kEsc) return decodeEscape(text, keys);
  const auto b = static_cast<unsigned char>(first);
  if (b < 0x80) {
    if (b == 0x7F) keys.emplace_back(1, '\x08');  // the Backspace key of a terminal
    else if (b != 0) keys.emplace_back(1, first);
    return 1;
  }
  const Utf8Character c = decodeUtf8(text);
  if (c.length == 0) return 0;
  if (c.codePoint && *c.codePoint >= 0x80) {
    if (const std::optional<unsigned char> code = unicodeToCp437(*c.codePoint))
      keys.emplace_back(1, static_cast<char>(*code));
  }
  return c.length;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<std::string>& keys) {
  if (bytes.empty()) return;
  expire(nowMs, keys);
  pending_ += bytes;
  std::string_view text = pending_;
  while (!text.empty()) {
    const std::size_t used = decodeOne(text, keys);
    if (used == 0) break;
    text.remove_prefix(used);
  }
  pending_.erase(0, pending_.size() - text.size());
  pendingSinceMs_ = nowMs;  // quiet is counted from the last byte
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<std::string>& keys) {
  if (pending_.empty() || nowMs - pendingSinceMs_ < kEscQuietMs) return;
  if (pending_ == "\x1b") {
    keys.emplace_back(1, kEsc);
  } else if (pending_ == "\x1bO") {
    keys.push_back(altLetter('O'));
  } else if (pending_ == "\x1b[") {
    keys.emplace_back(1, kEsc);
    keys.emplace_back(1, '[');
  }
  // Anything else is a sequence or character broken off: dropped.
  pending_.clear();
}

int KeyDecoder::msUntilExpiry(std::int64_t nowMs) const {
  if (pending_.empty()) return -1;
  // Clamped: after a clock that went back, the difference may exceed the quiet
  // or even wrap round to a negative int, which would read as nothing pending.
  return static_cast<int>(std::clamp<std::int64_t>(pendingSinceMs_ + kEscQuietMs - nowMs, 0, kEscQuietMs));
}

void KeyDecoder::reset() { pending_.clear(); }

}  // namespace frgcat
