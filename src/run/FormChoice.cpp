// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FormChoice.h"

#include <algorithm>
#include <array>

namespace frgcat {

namespace {
// Finds the first two different forms among the words by comparing each with this table; a form
// missing here would not be caught in a clash.
constexpr std::array<std::string_view, 10> kForms{"--serve", "--save-memory", "--list-memory", "--load-memory",
                                                  "--scan",  "--scan-memory", "--on-air",      "--plan-memory",
                                                  "--watch", "--watch-memory"};
}  // namespace

std::string twoFormsAtOnce(std::span<const std::string_view> words) {
  std::string_view first;
  for (const std::string_view word : words) {
    // A word without '=' is kept whole; "--scan=x" becomes "--scan". Repeating one form is not a
    // clash.
    const std::string_view name = word.substr(0, word.find('='));
    if (std::find(kForms.begin(), kForms.end(), name) == kForms.end() || name == first) continue;
    if (first.empty()) {
      first = name;
      continue;
    }
    return std::string(first) + " and " + std::string(name) + " go one at a time";
  }
  return {};
}

}  // namespace frgcat
