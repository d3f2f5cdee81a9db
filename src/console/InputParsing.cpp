// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/InputParsing.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace frgcat {

namespace {

constexpr NumberParse kRefused{ParseStatus::Refused, 0.0F};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// strtof rounds correctly to single precision, hexadecimal ("0x...") included.
NumberParse convert(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  float value = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return kRefused;
  if (errno == ERANGE && std::isinf(value)) return {ParseStatus::Overflow, 0.0F};
  return {ParseStatus::Accepted, value};
}

std::size_t skipDigits(const std::string& text, std::size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// Sign, digits with at most one point, an E or D exponent; blanks already taken out.
NumberParse parseDecimal(std::string text) {
  // "!" (single) and "#" (double) end the number: the value is single precision
  // either way. "%" and "&" (integers) are refused, as the value may not fit one.
  if (!text.empty() && (text.back() == '!' || text.back() == '#')) text.pop_back();

  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t integerEnd = skipDigits(text, at);
  std::size_t mantissaDigits = integerEnd - at;
  at = integerEnd;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fractionEnd = skipDigits(text, at + 1);
    mantissaDigits += fractionEnd - (at + 1);
    at = fractionEnd;
  }
  if (mantissaDigits == 0) return kRefused;
  if (at < text.size() && (upper(text[at]) == 'E' || upper(text[at]) == 'D')) {
    text[at] = 'E';
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponentEnd = skipDigits(text, at);
    if (exponentEnd == at) return kRefused;
    at = exponentEnd;
  }
  if (at != text.size()) return kRefused;
  return convert(text);
}

// &H hexadecimal, &O or & octal; no blanks inside. Converted through a
// hexadecimal text so that a long value is rounded once, correctly.
NumberParse parseAmpersand(std::string_view text) {
  text.remove_prefix(1);
  bool hex = false;
  if (!text.empty() && (upper(text.front()) == 'H' || upper(text.front()) == 'O')) {
    hex = upper(text.front()) == 'H';
    text.remove_prefix(1);
  }
  if (text.empty()) return kRefused;
  for (char c : text)
    if (hex ? !isHexDigit(c) : !isOctalDigit(c)) return kRefused;
  if (hex) return convert("0x" + std::string(text));

  // Three bits per octal digit, regrouped four to a hexadecimal digit.
  std::string bits;
  for (char c : text) {
    const int digit = c - '0';
    for (int bit = 2; bit >= 0; --bit) bits += ((digit >> bit) & 1) != 0 ? '1' : '0';
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hexText = "0x";
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    int nibble = 0;
    for (std::size_t j = i; j < i + 4; ++j) nibble = nibble * 2 + (bits[j] - '0');
    hexText += "0123456789ABCDEF"[nibble];
  }
  return convert(hexText);
}

}  // namespace

NumberParse parseNumber(std::string_view line) {
  const std::string_view number = trimBlanks(line);
  if (number.empty()) return {ParseStatus::Accepted, 0.0F};
  if (number.front() == '&') return parseAmpersand(number);

  std::string withoutBlanks;
  for (char c : number)
    if (c != ' ') withoutBlanks += c;
  return parseDecimal(std::move(withoutBlanks));
}

TextParse parseText(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    const std::size_t close = line.find('"');
    if (close == std::string_view::npos) return {true, std::string(line)};
    if (!trimBlanks(line.substr(close + 1)).empty()) return {false, {}};
    return {true, std::string(line.substr(0, close))};
  }
  const std::size_t comma = line.find(',');
  if (comma != std::string_view::npos) return {false, {}};
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return {true, std::string(line)};
}

}  // namespace frgcat
