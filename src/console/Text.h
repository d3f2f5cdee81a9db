// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers for the texts the screen shows and the keys it reads.
#include <string>
#include <string_view>

namespace frgcat {

// Folds a to z into A to Z; every other character, codes above 127 too, stays.
std::string upperCase(std::string_view text);

// Trims blanks at both ends and pads to width, an odd blank on the right; a
// text as long as the width or longer comes back trimmed, not cut.
std::string centreText(std::string_view text, int width);

}  // namespace frgcat
