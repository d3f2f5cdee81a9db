// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/InterfacePages.h"

#include <array>

#include "console/Cp437.h"
#include "console/Palette.h"
#include "console/PromptedInput.h"
#include "console/ScreenTexts.h"

namespace frgcat {

namespace {

// The rows are UTF-8, where a box-drawing character takes three bytes, so a row's size() is larger
// than the columns it fills. Align by characters, not bytes. The count is part of the type: an
// extra row does not compile, a removed one leaves an empty view at the end that prints as a blank
// line.
constexpr std::array<std::string_view, 23> kPage1{
    "                       ┌─────────────────────┐         ┌───── 7     (5)",
    "                       │                     │         │",
    "                       │           MAX-232   │        ┌┼┐     6",
    "                       │        + ┌───────┐  │",
    "            78L05      │   ┌──┤├──┤1    16├──┘            ┌── 5     (8)",
    "           ┌─────┐     │   │    + │       │               │",
    "   +12V ───┤I   O├─────┼──────┤├──┤2    15├──┐            └── 4     (7)",
    "           │  G  │    +│   │      │       │ ┌┼┐   RxD",
    "           └──┬──┘    ─┴─  └──────┤3    14├────────────────── 3     (2)",
    "              │       ─┬─       + │       │       TxD",
    "              │        │   ┌──┤├──┤4    13├────────────────── 2     (3)",
    "              │        │   │      │       │",
    "             ┌┼┐      ┌┼┐  └──────┤5    12├─────┐             1",
    "                             +    │       │     │",
    "                           ┌──┤├──┤6    11├──┐  │",
    "                           │      │       │  │  │",
    "                           │      ┤7    10├  │  │           C.A.T.",
    "                          ┌┼┐     │       │  │  │",
    "                                  ┤8     9├  │  └──────────── 3 (S.IN)",
    "                                  └───────┘  └─────────────── 2 (S.OUT)",
    "                                                       ┌───── 1 (GND)",
    "                                                       │",
    "                                                      ┌┼┐",
};

// These 24 lines and the prompt below them make 25 rows, the full height of the window, so a
// further line has no room. Page 1, with 23 lines, has one row to spare.
constexpr std::array<std::string_view, 24> kPage2{
    "I received the above layout via the packet radio net - it works fine with",
    "my YAESU FRG-100, but I will not give any guarantee that it will work and",
    "that it does not damage any hardware.",
    "",
    "Here are some additional hints:",
    "",
    "- read the drawing carefully, bridges and connections",
    "are marked differently",
    "",
    "- capacitors could be 22 uF / 16V tantal,",
    "the c. at the output of the 78L05 100 uF,",
    "watch for correct polarity !",
    "",
    "- pins 7-8 and 9-10 of the MAX-232 could be connected pairwise",
    "- for the YAESU FRG-100: connect pin 11 of the MAX-232",
    "with a resistor of 5k6 to the ground or you will not",
    "be able to receive data from the FRG-100 !",
    "",
    "- I had to connect pins 4-5-8 together, and pin 6 to pin 20 on",
    "the D-25 plug, to make it work with my RS232 port. I don't have",
    "the pinout for the D-9 version of the RS232 plug, but it should",
    "not be very difficult to obtain that information.",
    "",
    "This was not in the original posting I received via the Internet.",
};

// The tool, invitation and contact lines come from settings and must be compile-time constants, as
// the array is constexpr. Six contact lines are used, indices 0 to 5, with blank rows placed
// between them here; a seventh would need a row and a larger count.
constexpr std::array<std::string_view, 16> kPage3{
    "",
    "",
    "  I would be very glad to receive programming tips.",
    settings::kPage3ToolLine,
    settings::kPage3InviteLine,
    "",
    settings::kPage3ContactLines[0],
    "",
    settings::kPage3ContactLines[1],
    settings::kPage3ContactLines[2],
    settings::kPage3ContactLines[3],
    settings::kPage3ContactLines[4],
    "",
    settings::kPage3ContactLines[5],
    "",
    "",
};

// The text is converted to code page 437 line by line at the moment of printing, so the arrays
// stay in UTF-8. The prompt is passed on unconverted and should therefore keep to ASCII. An
// exception out of the input is not caught here and skips the pages that remain.
void showPage(Console& console, std::span<const std::string_view> lines, std::string_view prompt) {
  console.clearWindow();
  for (std::string_view line : lines) console.printLine(cp437FromUtf8(line));
  (void)inputNumber(console, prompt);  // only the ENTER matters
}

}  // namespace

// The spans look into arrays that last as long as the program, so a caller may keep them. They
// give the UTF-8 text, before the conversion showPage makes.
std::span<const std::string_view> interfacePage1() { return kPage1; }
std::span<const std::string_view> interfacePage2() { return kPage2; }
std::span<const std::string_view> interfacePage3() { return kPage3; }

// Window and colours are set once, ahead of the first clearing, and serve all three pages; nothing
// restores the earlier ones afterwards.
void showInterfacePages(Console& console) {
  console.resetPrintWindow();
  console.setColours(palette::kYellow, palette::kBlue, palette::kBlue);
  showPage(console, kPage1, "Press ENTER...");
  showPage(console, kPage2, "Press ENTER...");
  showPage(console, kPage3, "                       Press ENTER...");
}

}  // namespace frgcat
