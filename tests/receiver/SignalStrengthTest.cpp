// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>

#include "receiver/SignalStrength.h"

namespace frgcat {
namespace {

TEST(SignalStrength, FollowsTheCalibrationTable) {
  const std::pair<int, int> cases[] = {{0, -54},   {0x0C, -48}, {0x60, -6}, {0x78, 0}, {0x87, 5},
                                       {0xD2, 40}, {0xF0, 60},  {0xFF, 60}, {-3, -54}};
  for (const auto& [meter, db] : cases) EXPECT_EQ(strengthFromMeter(meter), db) << meter;
}

TEST(SignalStrength, AMarkSitsWhereTheTableReachesItsLevel) {
  // S1, S9, half way from S9+10 to S9+20, S9+60, and beyond both ends.
  const std::pair<int, double> cases[] = {{-48, 0x0C}, {0, 0x78}, {15, 0xA5}, {60, 0xF0}, {-90, 0}, {80, 0xF0}};
  for (const auto& [db, meter] : cases) {
    EXPECT_DOUBLE_EQ(meterAtStrength(db), meter) << db;
    if (db > -54 && db < 60) {
      EXPECT_EQ(strengthFromMeter(static_cast<int>(meter)), db) << db;
    }
  }
}

}  // namespace
}  // namespace frgcat
