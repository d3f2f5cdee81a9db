// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main screen puts things: the menu above, and below it the band,
// rows 22 to 25, where the frequency shows and every dialogue asks its
// question. One place for the rows and columns the main screen and the
// dialogues share.
#include <string_view>

namespace frgcat::band {

inline constexpr int kMenuFirstRow = 1;
inline constexpr int kMenuLastRow = 21;

inline constexpr int kFirstRow = 22;  // "Frequency: " and every question
inline constexpr int kStateRow = 23;  // the followed mode and meter, the line-fault mark
inline constexpr int kWaitLastRow = 24;
// With a schedule while following: the station on air at the frequency. No
// other text of the menu's band is on this row.
inline constexpr int kStationRow = 24;
inline constexpr int kLastRow = 25;
// The frequency entry asks in rows 22 and 23 only.
inline constexpr int kEntryLastRow = 23;

// Columns of row 22, each where its text starts.
inline constexpr int kModeChoicesColumn = 20;
inline constexpr int kRecallColumn = 22;
inline constexpr int kStepKeysColumn = 28;
inline constexpr int kQuestionColumn = 30;   // "Frequency: ", the frequency and channel questions
inline constexpr int kFrequencyColumn = 41;  // the figures after "Frequency: "
// Row 23: the followed state starts under "Frequency: ".
inline constexpr int kFollowColumn = kQuestionColumn;

// The frequency in kHz as the band shows it.
inline constexpr std::string_view kFrequencyPicture = "#####.##";

}  // namespace frgcat::band
