// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "receiver/BcdPair.h"

namespace frgcat {
namespace {

TEST(BcdPair, TwoDigitsBecomeOnePackedByte) {
  struct Case {
    const char* pair;
    unsigned char byte;
  };
  const Case cases[] = {{"00", 0x00}, {"09", 0x09}, {"10", 0x10}, {"21", 0x21},
                        {"42", 0x42}, {"60", 0x60}, {"79", 0x79}, {"99", 0x99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    const std::string out = encodeBcdPair(c.pair);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), c.byte);
  }
}

TEST(BcdPair, EveryPairGivesDecimalNibbles) {
  for (int value = 0; value < 100; ++value) {
    const std::string pair = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    SCOPED_TRACE(pair);
    const std::string out = encodeBcdPair(pair);
    ASSERT_EQ(out.size(), 1u);
    const auto byte = static_cast<unsigned char>(out[0]);
    EXPECT_EQ(byte >> 4, value / 10);
    EXPECT_EQ(byte & 0x0F, value % 10);
  }
}

TEST(BcdPair, AnythingElseComesBackUnchanged) {
  const std::string cases[] = {"5",
                               " 5",
                               "5 ",
                               "005",
                               "",
                               ".5",
                               "-5",
                               "5a",
                               "a5",
                               std::string("\0"
                                           "5",
                                           2),
                               "+5"};
  for (const std::string& text : cases) {
    SCOPED_TRACE("[" + text + "]");
    EXPECT_EQ(encodeBcdPair(text), text);
  }
}

}  // namespace
}  // namespace frgcat
