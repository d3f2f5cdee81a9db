// SPDX-License-Identifier: GPL-3.0-or-later
// The station row of the band: "On air: " and the station in code page 437
// from column 30, cut at the end of the row.
#include <gtest/gtest.h>

#include <string>

#include "control/MainScreen.h"

namespace frgcat {
namespace {

TEST(StationRow, TheStationFromColumn30CutAtTheRowsEnd) {
  EXPECT_EQ(stationLine(""), "");
  EXPECT_EQ(stationLine("WWV"), "On air: WWV");
  EXPECT_EQ(stationLine("R\xC3\xA9seau / \xE2\x82\xAC"),
            "On air: R\x82seau / ?");  // code page 437, ? where it has none
  const std::string line = stationLine(std::string(60, 'x'));
  EXPECT_EQ(line.size(), 51u);  // columns 30 to 80
  EXPECT_EQ(line, "On air: " + std::string(43, 'x'));
}

}  // namespace
}  // namespace frgcat
