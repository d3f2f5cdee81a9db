// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/WindowWait.h"
#include "support/FakeClock.h"
#include "support/FakeTerminal.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeTerminal;

// Resets the attributes, homes the cursor, then erases. The reset comes first because many
// terminals erase with the background colour in force.
const std::string kClear = "\x1b[0m\x1b[H\x1b[2J";

TEST(SmallWindowPicture, CentresTheMessageInOneLineWhenItFits) {
  // The message takes 77 columns, so it starts at (80 - 77) / 2 + 1 = 2, on row (24 - 1) / 2 + 1 =
  // 12. The multiplication sign is two bytes in UTF-8 but one column; counting bytes would shift
  // the start.
  EXPECT_EQ(smallWindowPicture({80, 24}),
            kClear + "\x1b[12;2Hfrgcat needs 80×25; this window is 80×24. Make it taller, or press Q to quit.");
  EXPECT_EQ(smallWindowPicture({100, 10}),
            kClear + "\x1b[5;12Hfrgcat needs 80×25; this window is 100×10. Make it taller, or press Q to quit.");
}

// Under 80 columns the words wrap to the columns there are, and every row is
// centred; a window lower than the message shows as many rows as it has.
TEST(SmallWindowPicture, WrapsToNarrowWindowsAndKeepsWithinTheirRows) {
  struct Case {
    WindowSize size;
    std::vector<std::string> lines;
    int top;
  };
  // The advice names what is lacking: wider, taller, or larger for both. Three lines in 24 rows
  // start at (24 - 3) / 2 + 1 = 11. A word longer than the row is split, as "frgc" and "at" are,
  // and lines beyond the last row are dropped.
  const Case cases[] = {
      {{40, 24}, {"frgcat needs 80×25; this window is", "40×24. Make it larger, or press Q to", "quit."}, 11},
      {{60, 30}, {"frgcat needs 80×25; this window is 60×30. Make it wider, or", "press Q to quit."}, 15},
      {{12, 2}, {"frgcat needs", "80×25; this"}, 1},
      {{4, 3}, {"frgc", "at", "need"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
    std::string expected = kClear;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      int columns = 0;
      // Counts every byte except the UTF-8 continuation bytes, whose top two bits are 10, so each
      // character counts as one column.
      for (char ch : c.lines[i]) columns += (ch & 0xC0) != 0x80 ? 1 : 0;
      expected += "\x1b[" + std::to_string(c.top + static_cast<int>(i)) + ";" +
                  std::to_string((c.size.columns - columns) / 2 + 1) + "H" + c.lines[i];
    }
    EXPECT_EQ(smallWindowPicture(c.size), expected);
  }
}

TEST(GrowRequest, AsksForTheScreenNeverLessThanThereIs) {
  // The sequence carries rows before columns. Each is raised to 25 or 80 only where it falls
  // short, so 120×20 asks for 25 rows and keeps its 120 columns.
  EXPECT_EQ(growRequest({80, 24}), "\x1b[8;25;80t");
  EXPECT_EQ(growRequest({120, 20}), "\x1b[8;25;120t");
  EXPECT_EQ(growRequest({60, 40}), "\x1b[8;40;80t");
}

class WindowWaitTest : public ::testing::Test {
 protected:
  // Each measure takes the next size; a resize is pending while sizes are left.
  WindowWaitEnd run(std::vector<WindowSize> sizes) {
    std::size_t next = 0;
    return waitForRoom(terminal, clock, [&] {
      // at() throws once the sizes run out, so one measurement too many fails the test instead of
      // reading past the list.
      const WindowSize size = sizes.at(next++);
      terminal.resizePending = next < sizes.size();
      return size;
    });
  }

  // Has to be declared before the terminal, which is built with a reference to it.
  FakeClock clock;
  FakeTerminal terminal{clock};
};

// Exactly 80×25 is enough, and then not even the request to grow is sent.
TEST_F(WindowWaitTest, ARoomyWindowWritesNothing) {
  EXPECT_EQ(run({{80, 25}}), WindowWaitEnd::Room);
  EXPECT_EQ(terminal.written, "");
}

// The request to grow goes out once, before the first picture; the second size gets only a new
// picture and the third nothing.
TEST_F(WindowWaitTest, RedrawsOnEveryResizeAndEndsSilentlyOnceThereIsRoom) {
  EXPECT_EQ(run({{80, 24}, {70, 24}, {80, 25}}), WindowWaitEnd::Room);
  EXPECT_EQ(terminal.written, growRequest({80, 24}) + smallWindowPicture({80, 24}) + smallWindowPicture({70, 24}));
}

TEST_F(WindowWaitTest, QuitKeysEndItWithTheTerminalCleared) {
  // A lone Esc and Ctrl+C (byte 3) quit as well as both cases of Q.
  for (const char* key : {"q", "Q", "\x1b", "\x03"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(key)));
    // A new terminal for each key keeps the output and input of the last round out of this one.
    FakeTerminal fresh{clock};
    fresh.type("x5");  // other keys are ignored
    fresh.type(key);
    EXPECT_EQ(waitForRoom(fresh, clock, [] { return WindowSize{80, 24}; }), WindowWaitEnd::Quit);
    EXPECT_EQ(fresh.written, growRequest({80, 24}) + smallWindowPicture({80, 24}) + kClear);
  }
}

TEST_F(WindowWaitTest, AnEscapeSequenceIsNoEscAndCtrlZSuspends) {
  terminal.type("\x1b[A");
  terminal.type("\x1a");
  // Bounds the wait, which neither of the typed keys ends.
  terminal.maxEmptyReads = 20;
  // The up arrow is ignored; Ctrl+Z suspends, and the screen is measured and drawn again after.
  std::size_t measured = 0;
  EXPECT_THROW(waitForRoom(terminal, clock,
                           [&] {
                             ++measured;
                             return WindowSize{80, 24};
                           }),
               StopRequested);  // the fake's end of a wait that never ends
  EXPECT_EQ(terminal.suspends, 1);
  // Once at the start and once after the suspend. The output below repeats the picture but not the
  // request to grow.
  EXPECT_EQ(measured, 2u);
  EXPECT_EQ(terminal.written, growRequest({80, 24}) + smallWindowPicture({80, 24}) + smallWindowPicture({80, 24}));
}

class AskedToStop final : public StopRequest {
 public:
  // 15 is SIGTERM; the exception has to carry the same number out of the wait.
  int signal() const override { return 15; }
};

TEST_F(WindowWaitTest, AStopEndsTheWait) {
  const AskedToStop stop;
  try {
    waitForRoom(
        terminal, clock,
        [] {
          return WindowSize{80, 24};
        },
        stop);
    FAIL() << "no stop";
  } catch (const StopRequested& requested) {
    EXPECT_EQ(requested.signal, 15);
  }
}

}  // namespace
}  // namespace frgcat
