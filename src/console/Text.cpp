// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/Text.h"

namespace frgcat {

// Builds a new folded or centred string by plain byte arithmetic, with no locale involved, and
// leaves the argument as it was.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string centreText(std::string_view text, int width) {
  const auto first = text.find_first_not_of(' ');
  // Empty or all blanks: only the padding is left.
  if (first == std::string_view::npos) text = {};
  else text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const int fill = width - static_cast<int>(text.size());
  if (fill <= 0) return std::string(text);
  // "AB" in width 5: one blank left, two right.
  const int left = fill / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + std::string(text) +
         std::string(static_cast<std::size_t>(fill - left), ' ');
}

}  // namespace frgcat
