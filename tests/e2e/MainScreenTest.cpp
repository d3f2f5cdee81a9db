// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen and the main cycle, as the operator sees them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "Harness.h"
#include "support/MainMenuText.h"

namespace frgcat::e2e {
namespace {

// Starts frgcat in a tmux pane against the virtual receiver and checks what each side saw: cells
// and colours on the screen, frames in the receiver's log, the exit status and the terminal's
// settings. The receiver comes first, since its port goes to the program through FRGCAT_PORT. A
// test then waits for a known picture before it sends keys or counts frames. Waits keep their last
// capture in session.last(), which later assertions read.
constexpr int Yellow = 14, Blue = 1, Black = 0, Cyan = 3;

using testing::kMenu;

// Capture::row() keeps trailing blanks, so expected rows are filled to 80. The text must be ASCII
// and at most 80 long: size() counts bytes, and 80 - size() would wrap round for more.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// "Frequency: " fills columns 30 to 40 and the number starts at 41, so "14200.00" ends at 48.
// Leading blanks belong to the number: 7050 kHz is " 7050.00".
bool showsFrequency(const Capture& c, const std::string& frequency) {
  return c.text(22, 30, 40 + static_cast<int>(frequency.size())) == "Frequency: " + frequency;
}

class MainScreen : public ::testing::Test {
 protected:
  explicit MainScreen(std::vector<std::string> simArguments = {"--frequency", "14200"})
      : sim(simArguments), session({{"FRGCAT_PORT", sim.port()}}) {}

  // A failed ASSERT returns from this helper only; the test records the failure and still goes on.
  void waitForMenu(const std::string& frequency = "14200.00") {
    ASSERT_TRUE(session.waitFor([&](const Capture& c) { return showsFrequency(c, frequency); }, 8000))
        << session.last().dump();
  }

  // Declared before the session, so the port exists when the program starts and outlives it at the
  // end.
  Simulator sim;
  Session session;
};

TEST_F(MainScreen, FirstScreenIsTheMenuAndTheBandInTheirColours) {
  waitForMenu();
  const Capture& c = session.last();
  // Rows count from 1 and kMenu from 0: row 16 is kMenu[15].
  for (int row = 1; row <= 16; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(c.row(row), padded(kMenu[row - 1]));
  }
  EXPECT_EQ(c.row(17), padded(""));
  EXPECT_EQ(c.row(21), padded(""));
  for (int row = 1; row <= 21; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(c.rowBackground(row, Blue));
  }
  EXPECT_EQ(c.cell(1, 40).foreground, Yellow);
  EXPECT_EQ(c.cell(16, 2).foreground, Yellow);
  for (int row = 22; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(c.rowBackground(row, Cyan));
  }
  EXPECT_EQ(c.row(22), padded(std::string(29, ' ') + "Frequency: 14200.00"));
  EXPECT_EQ(c.cell(22, 30).foreground, Black);
  // The point stands in column 46 whatever the size of the number, because shorter ones are filled
  // with blanks from column 41.
  EXPECT_EQ(c.cell(22, 46).character, ".");
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(c.row(row), padded(""));
  EXPECT_FALSE(session.cursor().visible);
}

TEST_F(MainScreen, RedrawAndUnknownKeysChangeNothing) {
  waitForMenu();
  // A copy, because the waits below replace session.last().
  const Capture before = session.capture();
  const auto framesBefore = sim.frames().size();
  session.keys({"6"});
  session.keys({"F1"});
  session.keys({"x"});
  session.keys({"Up"});
  session.type("9");
  // Without this the frames could be counted before the keys were read. It leaves the mode
  // dialogue open, so only rows 1 to 21 are compared until "3" closes it.
  ASSERT_TRUE(session.everyKeyActedOn()) << session.last().dump();
  for (int row = 1; row <= 21; ++row) EXPECT_EQ(session.last().row(row), before.row(row)) << row;
  EXPECT_EQ(sim.frames().size(), framesBefore);
  session.type("3");  // none of its choices: it closes with nothing sent
  EXPECT_TRUE(session.waitFor([&](const Capture& c) { return c.dump() == before.dump(); }))
      << "before:\n"
      << before.dump() << "after:\n"
      << session.last().dump();
  EXPECT_EQ(sim.frames().size(), framesBefore);
  EXPECT_FALSE(session.exited());
}

TEST_F(MainScreen, KeyZeroReadsTheStatusAgain) {
  waitForMenu();
  ASSERT_EQ(sim.frames(), std::vector<std::string>{"00 00 00 00 10"});
  session.keys({"0"});
  // Seeing "Wait..." first matters: the old frequency is still on the screen, and waitForMenu()
  // could pass on it before the key was read.
  ASSERT_TRUE(session.waitForText(22, "Wait...", 3000));
  EXPECT_EQ(session.last().row(1), padded(kMenu[0]));  // the menu stays while the status is read
  waitForMenu();
  EXPECT_EQ(sim.frames(), (std::vector<std::string>{"00 00 00 00 10", "00 00 00 00 10"}));
  // The receiver also got a lone 0D, which it logs as a dropped partial frame; frames() lists only
  // the two requests.
  EXPECT_NE(sim.log().find("dropped partial frame: 0D"), std::string::npos) << sim.log();
}

TEST_F(MainScreen, QuitLeavesTheMenuAndABlackBand) {
  waitForMenu();
  session.keys({"q"});
  ASSERT_TRUE(session.waitExit());
  EXPECT_EQ(session.exitStatus(), 0);
  const Capture c = session.capture();
  for (int row = 1; row <= 16; ++row) EXPECT_EQ(c.row(row), padded(kMenu[row - 1]));
  EXPECT_TRUE(c.rowBackground(5, Blue));
  for (int row = 22; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(c.row(row), padded(""));
    // Black is colour 0 set by the program, not -1, the terminal's default.
    EXPECT_EQ(c.cell(row, 1).background, Black);
  }
  const CursorState cursor = session.cursor();
  EXPECT_EQ(cursor.row, 22);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

TEST_F(MainScreen, SigtermWhilePollingGivesTheTerminalBack) {
  waitForMenu();
  ASSERT_EQ(::kill(session.programPid(), SIGTERM), 0);
  ASSERT_TRUE(session.waitExit());
  // 128 + 15 = 143. A shell reports the same number for a program killed outright by the signal,
  // so the settings and the cursor below are what show an orderly end.
  EXPECT_EQ(session.exitStatus(), 128 + SIGTERM);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  EXPECT_TRUE(session.cursor().visible);
}

struct FrequencyCase {
  const char* simFrequency;
  const char* shown;
};

// googletest finds this through the argument's namespace; without it a failing case would be
// printed as the raw bytes of two pointers.
void PrintTo(const FrequencyCase& f, std::ostream* os) { *os << f.simFrequency; }

class ShownFrequency : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(ShownFrequency, BandShowsTheReceiversFrequency) {
  Simulator sim({"--frequency", GetParam().simFrequency});
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(session.waitFor([&](const Capture& c) { return showsFrequency(c, GetParam().shown); }, 8000))
      << session.last().dump();
  EXPECT_EQ(session.last().cell(22, 46).character, ".");
}

INSTANTIATE_TEST_SUITE_P(Frequencies, ShownFrequency,
                         ::testing::Values(FrequencyCase{"14200", "14200.00"}, FrequencyCase{"7050", " 7050.00"},
                                           FrequencyCase{"29999.99", "29999.99"}, FrequencyCase{"50", "   50.00"}),
                         [](const ::testing::TestParamInfo<FrequencyCase>& param) {
                           // Test names take only letters, digits and underscores: 29999.99
                           // becomes KHz29999_99.
                           std::string name = std::string("KHz") + param.param.simFrequency;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(ShownFrequencyField, ZeroBlockAndTheOverflowOfThePicture) {
  struct Case {
    const char* field;
    const char* shown;
  } cases[] = {{"0", "    0.00"}, {"16777215", "%167772.16"}, {"10000000", "%100000.00"}};
  // The field counts tens of Hz: 10000000 is 100000.00 kHz, one character too wide for the
  // picture, hence the leading "%". 16777215 is 167772.15 kHz, shown as .16, just as the nearest
  // single-precision number, 167772.15625, rounds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Simulator sim({"--fast", "--block-frequency", c.field});
    Session session({{"FRGCAT_PORT", sim.port()}});
    EXPECT_TRUE(session.waitFor([&](const Capture& s) { return showsFrequency(s, c.shown); }, 8000))
        << session.last().dump();
  }
}

TEST(CommandLine, HelpVersionAndUnexpectedArguments) {
  const std::string binary = frgcatBinary();
  // Both output streams come back as one text; status is overwritten by each run, so it is checked
  // before the next.
  auto run = [](const std::string& command, int& status) {
    const CommandRun done = runCommand(command + " 2>&1");
    status = WEXITSTATUS(done.status);
    return done.output;
  };
  int status = -1;
  const std::string help = run(binary + " --help", status);
  EXPECT_EQ(status, 0);
  for (const char* needed : {"FRGCAT_PORT", "FRGCAT_TRACE", "68", "Device timeout"})
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  EXPECT_EQ(run(binary + " --version", status).rfind("frgcat ", 0), 0u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run(binary + " --bogus", status), "frgcat: unexpected argument --bogus (try --help)\n");
  EXPECT_EQ(status, 2);
}

// A command line refused is one line on standard error and exit status 2:
// two forms at once named together, a value frgcat-sim does not take named
// with what it takes.
TEST(CommandLine, ARefusalIsOneLineNamingWhatWasWrong) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {frgcatBinary() + " --scan 5900 6200 5 --save-memory x.csv",
       "frgcat: --scan and --save-memory go one at a time\n"},
      {frgcatBinary() + " --list-memory --serve", "frgcat: --list-memory and --serve go one at a time\n"},
      {simBinary() + " --meter 300",
       "frgcat-sim: --meter \"300\": not 0 to 255 or 0x00 to 0xFF; see frgcat-sim --help\n"},
      {simBinary() + " --bogus", "frgcat-sim: unknown option \"--bogus\"; see frgcat-sim --help\n"},
  };
  for (const auto& [command, said] : cases) {
    SCOPED_TRACE(command);
    const CommandRun done = runCommand(command + " 2>&1 </dev/null");
    EXPECT_EQ(done.output, said);
    EXPECT_EQ(WEXITSTATUS(done.status), 2);
  }
}

// A terminal of 80x24, as most open: frgcat waits for room, sending nothing
// and holding no port, and starts as usual once it has it.
TEST(SmallWindow, WaitsWithTheSizeNeededAndStartsOnceThereIsRoom) {
  TempDir dir;
  Simulator sim({"--fast", "--frequency", "7050"});
  // The arguments pass through a shell, so this redirection collects standard error in a file,
  // which must be empty at the end.
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}}, "2>" + dir.file("err"), "", "",
                  24);
  const std::string message = "frgcat needs 80×25; this window is 80×24. Make it taller, or press Q to quit.";
  ASSERT_TRUE(session.waitForText(12, message)) << session.last().dump();
  // Now the width is short as well, so the text says "larger" instead of "taller" and runs on into
  // row 13.
  session.resize(60, 24);  // redrawn for the new size, in the columns there are
  ASSERT_TRUE(session.waitForText(12, "frgcat needs 80×25; this window is 60×24. Make it larger, or"))
      << session.last().dump();
  EXPECT_NE(session.last().row(13).find("press Q to quit."), std::string::npos) << session.last().dump();
  // Nothing can be awaited when no frame is expected, so a stray one gets 300 ms to arrive.
  usleep(300000);
  EXPECT_TRUE(sim.frames().empty()) << sim.log();
  const std::vector<std::string> files = session.programFiles();
  // Descriptors are listed by where they lead, so the search is for the /dev/pts device and not
  // for the port's symlink.
  EXPECT_EQ(std::count(files.begin(), files.end(), sim.device()), 0);
  EXPECT_FALSE(session.exited());

  session.resize(80, 25);
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return atMenu(c) && c.text(22, 41, 48) == " 7050.00"; }, 8000))
      << session.last().dump();
  EXPECT_EQ(sim.frames().front(), "00 00 00 00 10");
  session.type("Q");
  ASSERT_TRUE(session.waitExit());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(readFile(dir.file("err")), "");
}

TEST(SmallWindow, QAtTheMessageEndsItWithNothingSent) {
  Simulator sim({"--fast"});
  Session session({{"FRGCAT_PORT", sim.port()}}, "", "", "", 24);
  ASSERT_TRUE(session.waitForText(12, "press Q to quit.")) << session.last().dump();
  session.type("q");
  ASSERT_TRUE(session.waitExit());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_TRUE(sim.frames().empty()) << sim.log();
}

}  // namespace
}  // namespace frgcat::e2e
