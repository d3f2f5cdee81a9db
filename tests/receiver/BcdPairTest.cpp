// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "receiver/BcdPair.h"

namespace frgcat {
namespace {

// Checks that bcdPair packs a number from 0 to 99 into one byte, the tens in the high four bits
// and the units in the low four.
TEST(BcdPair, TwoDigitsBecomeOnePackedByte) {
  struct Case {
    std::uint32_t value;
    std::uint8_t byte;
  };
  const Case cases[] = {{0, 0x00}, {9, 0x09}, {10, 0x10}, {21, 0x21}, {42, 0x42}, {60, 0x60}, {79, 0x79}, {99, 0x99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(bcdPair(c.value), c.byte);
  }
}

TEST(BcdPair, EveryPairGivesDecimalNibbles) {
  for (std::uint32_t value = 0; value < 100; ++value) {
    SCOPED_TRACE(value);
    const std::uint8_t byte = bcdPair(value);
    // Shift and mask take the digits apart again: 79 gives 0x79, hence 7 and 9.
    EXPECT_EQ(byte >> 4, static_cast<int>(value / 10));
    EXPECT_EQ(byte & 0x0F, static_cast<int>(value % 10));
  }
}

}  // namespace
}  // namespace frgcat
