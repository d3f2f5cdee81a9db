// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/BcdPair.h"

namespace frgcat {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Text other than exactly two digits comes back unchanged; "47" becomes the single byte 4 * 16 + 7
// = 0x47.
std::string encodeBcdPair(std::string_view pair) {
  if (pair.size() != 2 || !isDigit(pair[0]) || !isDigit(pair[1])) return std::string(pair);
  const int packed = 16 * (pair[0] - '0') + (pair[1] - '0');
  return std::string(1, static_cast<char>(packed));
}

}  // namespace frgcat
