// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/NumberFormat.h"

#include <cmath>
#include <cstddef>

namespace frgcat {

namespace {

// Decimal digits with a count of fractional digits: value = digits / 10^fraction.
// Doubling and halving are exact, so a float's binary value comes out exact.
struct Decimal {
  // Most significant digit first. The last "fraction" digits lie after the point, and halving can
  // leave zeros in front: one half is "05" with fraction 1.
  std::string digits;
  std::size_t fraction = 0;
};

// Works from the last digit up so that each carry (0 or 1) reaches the digit to its left; the
// point does not move.
void doubleDecimal(Decimal& number) {
  int carry = 0;
  for (std::size_t i = number.digits.size(); i-- > 0;) {
    const int d = (number.digits[i] - '0') * 2 + carry;
    number.digits[i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  if (carry != 0) number.digits.insert(number.digits.begin(), static_cast<char>('0' + carry));
}

void halveDecimal(Decimal& number) {
  // An odd last digit would lose its half, so a zero is appended to take it: "5" becomes "50" with
  // fraction 1, then "25", which is 2.5.
  if ((number.digits.back() - '0') % 2 != 0) {
    number.digits.push_back('0');
    ++number.fraction;
  }
  int remainder = 0;
  for (char& c : number.digits) {
    const int d = remainder * 10 + (c - '0');
    c = static_cast<char>('0' + d / 2);
    remainder = d % 2;
  }
}

// Adds one to a text of decimal digits, growing it on a carry out of the top.
void incrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached only when no digit stopped the carry: "999" has become "000" and now "1000".
  digits.insert(digits.begin(), '1');
}

std::string withoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

struct Picture {
  int integerPositions = 0;
  int decimalPositions = 0;
  bool point = false;
};

Picture parsePicture(std::string_view picture) {
  Picture result;
  for (char c : picture) {
    // A second point matches neither branch and is skipped.
    if (c == '.' && !result.point) result.point = true;
    else if (c == '#') ++(result.point ? result.decimalPositions : result.integerPositions);
  }
  return result;
}

}  // namespace

std::string formatFree(long long value) {
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  return (value < 0 ? "-" : " ") + std::to_string(magnitude) + " ";
}

std::string exactDecimal(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  int exponent = 0;
  const float mantissa = std::frexp(std::fabs(value), &exponent);
  // 24 significant bits: the mantissa scaled by 2^24 is a whole number.
  const auto whole = static_cast<unsigned long>(std::ldexp(mantissa, 24));
  // Takes back the scaling by 2^24. For 0.75, whole is 12582912 and the exponent -24, so 24
  // halvings give 0.75 again.
  exponent -= 24;
  Decimal number{std::to_string(whole), 0};
  for (; exponent > 0; --exponent) doubleDecimal(number);
  for (; exponent < 0; ++exponent) halveDecimal(number);

  // Never below 1: halving adds to digits and fraction together, so the integer digits keep their
  // count.
  const std::size_t integerLength = number.digits.size() - number.fraction;
  std::string text = withoutLeadingZeros(number.digits.substr(0, integerLength));
  std::string fraction = number.digits.substr(integerLength);
  const std::size_t last = fraction.find_last_not_of('0');
  fraction.resize(last == std::string::npos ? 0 : last + 1);
  if (!fraction.empty()) text += "." + fraction;
  // Negative zero is written without a sign.
  return (std::signbit(value) && value != 0.0F ? "-" : "") + text;
}

std::string formatUsing(std::string_view picture, float value) {
  const Picture layout = parsePicture(picture);
  const bool negative = value < 0.0F;
  std::string exact = exactDecimal(std::fabs(value));
  if (!std::isfinite(value)) return "%" + std::string(negative ? "-" : "") + exact;

  const std::size_t point = exact.find('.');
  std::string integerDigits = exact.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : exact.substr(point + 1);
  const auto decimals = static_cast<std::size_t>(layout.decimalPositions);
  // One digit more than is kept, padded with zeros, so the rounding digit exists even for a whole
  // number.
  fraction.resize(decimals + 1, '0');
  // Halves away from zero: the digit after the last kept one decides alone,
  // because the exact value has no hidden digits beyond it.
  const bool roundUp = fraction[decimals] >= '5';
  // Joined without the point so that a carry can pass into the integer part: 9.96875 to one
  // decimal is "99", rounded up to "100", giving 10.0.
  std::string digits = integerDigits + fraction.substr(0, decimals);
  if (roundUp) incrementDigits(digits);

  std::string integerPart = withoutLeadingZeros(digits.substr(0, digits.size() - decimals));
  // The sign takes up an integer position: -12 through "##" gives "%-12".
  if (negative) integerPart.insert(integerPart.begin(), '-');
  std::string text;
  const auto positions = static_cast<std::size_t>(layout.integerPositions);
  // With no integer positions even a zero does not fit: 0.5 through ".##" gives "%0.50".
  if (integerPart.size() <= positions) text = std::string(positions - integerPart.size(), ' ') + integerPart;
  else text = "%" + integerPart;
  if (layout.point) text += "." + digits.substr(digits.size() - decimals);
  return text;
}

}  // namespace frgcat
