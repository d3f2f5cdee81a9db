// SPDX-License-Identifier: GPL-3.0-or-later
// Link failures as the operator meets them: the number in the band, the
// acknowledgement, and going on or getting out.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "Harness.h"

namespace frgcat::e2e {
namespace {

constexpr int Black = 0, Cyan = 3;

TEST(ErrorTrap, NoPortShowsSixtyEightAndEnterTriesAgain) {
  TempDir dir;
  Session session({{"FRGCAT_PORT", dir.file("nothing-here")}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return showsTrap(c, "68"); })) << session.last().dump();
  const Capture& c = session.last();
  EXPECT_EQ(c.row(22), std::string(80, ' '));  // "Wait..." scrolled away
  EXPECT_EQ(c.cell(23, 2).foreground, Black);
  EXPECT_EQ(c.cell(23, 2).background, Cyan);
  EXPECT_TRUE(c.rowBackground(25, Cyan));
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_NE(readFile(dir.file("trace")).find("No such file or directory"), std::string::npos)
      << readFile(dir.file("trace"));

  session.type("abc");
  session.keys({"Enter"});
  // The band is rows 22 to 24 here: the refusal scrolls it.
  ASSERT_TRUE(session.waitFor([](const Capture& c2) { return c2.row(23).rfind("Redo from start", 0) == 0; }))
      << session.last().dump();
  EXPECT_EQ(session.last().text(24, 1, 2), "? ");

  session.keys({"Enter"});
  ASSERT_TRUE(session.waitFor([](const Capture& c2) {
    return showsTrap(c2, "68") && c2.row(25) == std::string(80, ' ');
  })) << session.last().dump();
  EXPECT_FALSE(session.exited());
}

TEST(ErrorTrap, SilentReceiverGivesTwentyFourAndTheFrequencyOnceItAnswers) {
  TempDir dir;
  const std::string port = dir.file("port");
  auto silent = std::make_unique<Simulator>(std::vector<std::string>{"--silent"}, port);
  Session session({{"FRGCAT_PORT", port}}, "2>" + dir.file("err"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.waitForText(22, "Wait...", 3000));
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return showsTrap(c, "24"); }, 6000)) << session.last().dump();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  const long ticks = session.cpuTicks();
  usleep(500000);
  EXPECT_LE(session.cpuTicks() - ticks, 5);  // waiting at the "? " costs next to nothing

  silent.reset();
  Simulator answering({"--frequency", "7050"}, port);
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.text(22, 30, 48) == "Frequency:  7050.00"; }, 8000))
      << session.last().dump();
  // Mended by the status read: quitting from the menu is a success again.
  session.type("Q");
  ASSERT_TRUE(session.waitExit());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(readFile(dir.file("err")), "");
}

TEST(ErrorTrap, CtrlCAtThePromptBreaksOffWithTheCauseAndItsAdvice) {
  TempDir dir;
  Session session({{"FRGCAT_PORT", dir.file("nothing-here")}}, "2>" + dir.file("err"));
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return showsTrap(c, "68"); })) << session.last().dump();
  session.type("12");
  session.keys({"C-c"});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.row(24).rfind("? 12*Break*", 0) == 0; }))
      << session.last().dump();
  ASSERT_TRUE(session.waitFor([](const Capture& c) {
    return c.row(25).rfind("Hit any key to return to system", 0) == 0;
  })) << session.last().dump();
  EXPECT_FALSE(session.exited());
  usleep(600000);  // after the short pause, one key ends it
  session.type("x");
  ASSERT_TRUE(session.waitExit());
  EXPECT_EQ(session.exitStatus(), 1);  // quitting from a failure is no success
  EXPECT_EQ(readFile(dir.file("err")), "frgcat: error 68 Device unavailable: " + dir.file("nothing-here") +
                                           ": No such file or directory. Set FRGCAT_PORT to your serial port, for "
                                           "example /dev/ttyUSB0.\n");
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  EXPECT_TRUE(session.cursor().visible);
}

}  // namespace
}  // namespace frgcat::e2e
