// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is on the air as CSV, a row a broadcast:
//   frequency_khz,start,end,days,station,language,target,remarks
//   6070.00,1800,1900,Mo-Fr,Radio Example,D,Eu,k
// An irregular row's days read "irregular (Ram)". Lines end in LF. Pure.
#include <string>
#include <string_view>
#include <vector>

#include "schedule/ScheduleIndex.h"

namespace frgcat {

inline constexpr std::string_view kOnAirHeader = "frequency_khz,start,end,days,station,language,target,remarks";

std::string onAirCsv(const std::vector<OnAirHit>& hits);

// A field as the common CSV form reads it back: in quotes when it holds a
// comma, a quote or blanks at its ends.
std::string csvField(const std::string& text);

}  // namespace frgcat
