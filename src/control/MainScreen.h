// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "control/Program.h"

namespace frgcat {

// The 20 lines of the menu area, rows 1 to 20.
const std::array<std::string, 20>& mainMenuLines();

// The operating frequency of the block in kHz (positions 5 to 7).
float frequencyKHz(const StatusBlock& status);

// The main screen with this frequency in its band, on any screen model.
void paintMainScreen(Screen& screen, float frequency);

// Menu in rows 1-21 (yellow on blue), the band in rows 22-25 (black on cyan)
// with the frequency. Leaves the window at 22-25, black on cyan with a blue
// border, cursor (23,1).
// The status block's frequency is marked on row 23 when the receiver cannot
// hold it.
void drawMainScreen(Program& program);

// Row 23 while following, from column 30, in code page 437: the mode and
// filter in six columns, "S ", the meter as 15 cells of 0x10 each (0xDB full,
// 0xB0 empty) and its raw value ("USB   S " 8 full, 7 empty, " 0x80"); the
// mode alone before the first meter reading.
std::string followedLine(const OperatingData& data, std::optional<MeterReading> meter);

// Row 24 with a schedule while following: "On air: " and the station from
// column 30, cut at the end of the row; blank when there is none.
std::string stationLine(const std::string& station);
void drawStationRow(Console& console, const std::string& station);

// Rows 22 and 23 from what following read: the frequency field, and row 23
// with followedLine, the line-fault mark, or "no answer from the receiver".
// Expects the band as drawMainScreen leaves it, and leaves it so.
void drawFollowedState(Console& console, const LiveState& live);

}  // namespace frgcat
