/*
 * Checks that the mode menu offers its choices in a fixed order, each key paired with the code
 * that sets its mode, so a reordered choice fails here.
 */
#include <gtest/gtest.h>

#include "commands/ModeSelection.h"

namespace frgcat {
namespace {

TEST(ModeChoices, EachKeyCarriesItsSetCode) {
  const std::pair<char, std::uint8_t> expected[] = {{'4', 0x00}, {'5', 0x01}, {'6', 0x02}, {'1', 0x04}, {'2', 0x05}};
  ASSERT_EQ(modeChoices().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(modeChoices()[i].name);
    EXPECT_EQ(modeChoices()[i].key, expected[i].first);
    EXPECT_EQ(modeSetCode(modeChoices()[i].setting), expected[i].second);
  }
}

}  // namespace
}  // namespace frgcat
