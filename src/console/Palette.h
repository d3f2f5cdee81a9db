// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC text screen's sixteen colours by name, in the numbering setColours
// takes: 0-7 may be a background or a foreground, 8-15 a foreground only.
// The border of a setColours call takes 0-15 too.

namespace frgcat::palette {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

}  // namespace frgcat::palette
