#pragma once
#include <array>
#include <string_view>

#include "control/Program.h"

namespace frgcat {

// The 20 lines of the menu area, rows 1 to 20.
const std::array<std::string_view, 20>& mainMenuLines();

// The operating frequency of the block in kHz (positions 5 to 7).
float frequencyKHz(const StatusBlock& status);

// The main screen with this frequency in its band, on any screen model.
void paintMainScreen(Screen& screen, float frequency);

// Menu in rows 1-21 (yellow on blue), the band in rows 22-25 (black on cyan)
// with the frequency. Leaves the window at 22-25, colours 0,3,1, cursor (23,1).
void drawMainScreen(Program& program);

}  // namespace frgcat
