// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts that are settings: the contact lines of the main screen and of the
// last interface page. Everything else on the screen is fixed.
#include <string_view>

namespace frgcat::settings {

// Main screen, rows 18 and 19: row 18 from column 36; row 19 one piece from
// column 4 and one from column 36. Each shorter than 80 characters.
inline constexpr std::string_view kMainContactLine1 =
    "                                   Bugs, ideas and patches: the frgcat";
inline constexpr std::string_view kMainContactLine2 = "   frgcat for Linux                project's issue tracker.";

// Interface page 3: rows 4 and 5 (two leading blanks), then the six contact
// lines (23 leading blanks) of rows 7, 9, 10, 11, 12 and 14.
inline constexpr std::string_view kPage3ToolLine =
    "  frgcat is written in C++ for Linux terminals; if you have routines that";
inline constexpr std::string_view kPage3InviteLine =
    "  improve it, please send them in so that every operator can use them.";
inline constexpr std::string_view kPage3ContactLines[6] = {
    "                       E-mail: through the frgcat issue tracker",
    "                       The frgcat developers",
    "                       frgcat project",
    "                       see the README for where it lives",
    "                       Worldwide",
    "                       Telephone: none, please write",
};

}  // namespace frgcat::settings
