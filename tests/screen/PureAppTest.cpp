// SPDX-License-Identifier: GPL-3.0-or-later
// The pure pieces of the control program and the commands.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "commands/FrequencyEntry.h"
#include "console/ScreenTexts.h"
#include "control/KeyTable.h"
#include "control/MainScreen.h"
#include "info/InterfacePages.h"
#include "support/MainMenuText.h"

namespace frgcat {
namespace {

// Feeds fixed inputs to plain functions and compares what comes back. Data runs both ways: status
// bytes become a frequency in kHz, and typed digits become a command frame. The menu lines, key
// table and help text are checked against one another, because a key's row number must point at
// the menu line that shows that key. Rows and columns in traces and remarks count from 1, indexes
// from 0.
TEST(FrequencyKHz, TakesPositionsFiveToSevenLeastSignificantFirst) {
  // The three bytes form one integer in steps of 10 Hz: E0 AA 15 is 0x15AAE0 = 1420000, which is
  // 14200.00 kHz.
  struct Case {
    std::uint8_t b5, b6, b7;
    double kHz;
  } cases[] = {
      {0xE0, 0xAA, 0x15, 14200.00}, {0xE8, 0xC1, 0x0A, 7050.00}, {0xBF, 0xC6, 0x2D, 29999.990234375},
      {0x88, 0x13, 0x00, 50.00},    {0x00, 0x00, 0x00, 0.0},     {0xFF, 0xFF, 0xFF, 167772.15625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kHz);
    StatusBlock status;
    status.bytes.fill(0x5A);  // other positions must not matter
    status.bytes[4] = c.b5;
    status.bytes[5] = c.b6;
    status.bytes[6] = c.b7;
    // Both sides are compared at float precision. BF C6 2D is 2999999, but 29999.99 has no exact
    // float, so the table holds its nearest neighbour, 29999.990234375.
    EXPECT_EQ(static_cast<double>(frequencyKHz(status)), static_cast<double>(static_cast<float>(c.kHz)));
  }
}

TEST(MainMenu, LinesAreTheMenuAsShown) {
  const auto& lines = mainMenuLines();
  for (std::size_t row = 0; row < std::size(testing::kMenu); ++row) {
    SCOPED_TRACE(row + 1);
    EXPECT_EQ(lines[row], testing::kMenu[row]);
  }
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], settings::kMainContactLine1);
  EXPECT_EQ(lines[18], settings::kMainContactLine2);
  EXPECT_EQ(lines[19], "");
  // row 18 from column 36; row 19 one piece from column 4 and one from column 36
  for (std::string_view contact : {settings::kMainContactLine1, settings::kMainContactLine2}) {
    EXPECT_LT(contact.size(), 80u);
    // Index 34 is column 35: it must be blank so that the piece at column 36 stands apart.
    EXPECT_EQ(contact.substr(34, 2).front(), ' ');
    EXPECT_NE(contact[35], ' ');
  }
  EXPECT_EQ(settings::kMainContactLine1.find_first_not_of(' '), 35u);
  EXPECT_EQ(settings::kMainContactLine2.find_first_not_of(' '), 3u);
  // A double blank must begin before column 36, which proves the gap between the two pieces. With
  // no gap, find gives npos and the comparison fails.
  EXPECT_EQ(settings::kMainContactLine2.find("  ", 3) < 35u, true);
}

// What each key does and where the cycle goes after it is played key by key
// in MainCycleTest; here, what the table finds.
TEST(KeyTable, FindsTheMenuKeysAsTheCycleHandsThemOver) {
  ASSERT_NE(findKey("1"), nullptr);
  ASSERT_NE(findKey("2"), nullptr);
  EXPECT_EQ(findKey("1")->command, findKey("2")->command);
  // Keys match whole and by case: "q" and "QQ" find nothing. The two-character strings need their
  // explicit length, as a plain literal would end at the zero byte and only repeat the "" case.
  for (std::string_view other :
       {std::string_view(""), std::string_view("q"), std::string_view("i"), std::string_view("9"),
        std::string_view("\0;", 2), std::string_view("\0H", 2), std::string_view("QQ")})
    EXPECT_EQ(findKey(other), nullptr) << other;
}

// Each key's menu line and --help line come from its row of the table.
TEST(KeyTable, EachKeyHasItsOwnMenuRowAndHelpLine) {
  const auto& lines = mainMenuLines();
  // The added line break lets the search below anchor the first help line at a line start like the
  // others.
  const std::string help = "\n" + keyHelpLines();
  std::set<int> rows;
  for (const KeyEntry& entry : keyTable()) {
    SCOPED_TRACE(entry.key);
    EXPECT_TRUE(rows.insert(entry.menuRow).second) << "two keys on row " << entry.menuRow;
    // The row becomes an index two lines down, so a bad one must end the test here.
    ASSERT_GE(entry.menuRow, 1);
    ASSERT_LE(entry.menuRow, 20);
    const std::string& line = lines[static_cast<std::size_t>(entry.menuRow - 1)];
    EXPECT_EQ(line.substr(24, 3), "[" + std::string(entry.key) + "]");
    // The key field is the first 27 columns: text, a fill of dashes up to column 23, a blank, then
    // the key in brackets in columns 25 to 27.
    EXPECT_EQ(line.substr(0, 27), menuKeyField(entry));
    EXPECT_NE(help.find("\n  " + std::string(entry.key) + "  " + std::string(entry.help) + "\n"), std::string::npos);
  }
  EXPECT_EQ(menuKeyField(*findKey("6")), " ---------------------- [6]");
  EXPECT_EQ(menuKeyField(*findKey("-")), " Fast up/down (1MHz) -- [-]");
  // rfind with position 0 can match only at the very start, so this is a "begins with" test.
  EXPECT_EQ(help.rfind("\n  /  input frequency (kHz)\n  *  recall channels (0 ends)\n", 0), 0u)
      << "in the menu's order";
  EXPECT_EQ(help.substr(help.size() - 10), "  Q  quit\n");
}

TEST(FrequencyFrame, MakesTheFiveBytesOfEachSoundEntry) {
  // The digits are packed two to a byte, lowest pair first: 14200 is 01 42 00, sent as 00 42 01.
  // An empty entry counts as zero and still makes a frame.
  struct Case {
    std::string_view entry;
    std::uint8_t p2, p3, p4;
  } cases[] = {
      {"14200", 0x00, 0x42, 0x01}, {"7050", 0x50, 0x70, 0x00},  {"999", 0x99, 0x09, 0x00},
      {"50", 0x50, 0x00, 0x00},    {"5", 0x05, 0x00, 0x00},     {"", 0x00, 0x00, 0x00},
      {"29999", 0x99, 0x99, 0x02}, {"00000", 0x00, 0x00, 0x00}, {"20000", 0x00, 0x00, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry));
    const auto frequency = enteredFrequency(c.entry);
    ASSERT_TRUE(frequency.has_value());
    EXPECT_EQ(frames::setFrequency(*frequency), (CatFrame{0x00, c.p2, c.p3, c.p4, 0x0A, false}));
  }
}

// 29999 is the highest entry taken, so 30000 is refused, as are longer numbers and anything but
// digits: a point, sign, blank, letter or quote.
TEST(FrequencyFrame, RefusesWhatWouldNotBeOneSoundFrame) {
  for (std::string_view entry : {"30000", "99999", "123456", "1234567", "14.2", "1a2", "-5", "1 2", "+50", "\"5"}) {
    SCOPED_TRACE(std::string(entry));
    EXPECT_FALSE(enteredFrequency(entry).has_value());
  }
}

TEST(InterfacePages, LinesHaveTheirLeadingBlanksAndLengths) {
  // (leading blanks, length in characters) of page 1, row by row
  const std::pair<int, int> page1[] = {
      {23, 71}, {23, 56}, {23, 63}, {23, 46}, {12, 71}, {11, 59}, {3, 71},  {11, 53},
      {11, 71}, {14, 53}, {14, 71}, {14, 43}, {13, 63}, {29, 49}, {27, 49}, {27, 49},
      {27, 66}, {26, 49}, {34, 70}, {34, 71}, {55, 69}, {55, 56}, {54, 57},
  };
  const int page2Lengths[] = {73, 73, 37, 0, 31, 0, 53, 22, 0, 41, 41, 28, 0, 62, 54, 52, 42, 0, 62, 63, 63, 49, 0, 65};
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): C3 A9 counts as one. Pages
  // 2 and 3 are measured in bytes instead.
  auto characters = [](std::string_view utf8) {
    int n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  ASSERT_EQ(interfacePage1().size(), 23u);
  for (std::size_t i = 0; i < 23; ++i) {
    SCOPED_TRACE(i + 1);
    const std::string_view line = interfacePage1()[i];
    EXPECT_EQ(static_cast<int>(line.find_first_not_of(' ')), page1[i].first);
    EXPECT_EQ(characters(line), page1[i].second);
  }
  ASSERT_EQ(interfacePage2().size(), 24u);
  for (std::size_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(static_cast<int>(interfacePage2()[i].size()), page2Lengths[i]);
  }
  ASSERT_EQ(interfacePage3().size(), 16u);
  EXPECT_EQ(interfacePage3()[2].size(), 51u);
  for (std::size_t row : {3u, 4u}) EXPECT_EQ(interfacePage3()[row].substr(0, 3).find_first_not_of(' '), 2u);
  for (std::size_t row : {6u, 8u, 9u, 10u, 11u, 13u}) {
    SCOPED_TRACE(row + 1);
    EXPECT_EQ(interfacePage3()[row].find_first_not_of(' '), 23u);
    EXPECT_LE(interfacePage3()[row].size(), 73u);
  }
  // With rows 2 to 4 and the list above, these indexes account for all 16 rows of the page.
  for (std::size_t row : {0u, 1u, 5u, 7u, 12u, 14u, 15u}) EXPECT_TRUE(interfacePage3()[row].empty());
}

}  // namespace
}  // namespace frgcat
