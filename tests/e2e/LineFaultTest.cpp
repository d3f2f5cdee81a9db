// SPDX-License-Identifier: GPL-3.0-or-later
// The status read as the operator meets a bad line: a receiver that keeps
// "Wait..." up is left with Ctrl+C, and a block read out of step is shown for
// what it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "Harness.h"

namespace frgcat::e2e {
namespace {

constexpr int Cyan = 3;

TEST(StatusRead, CtrlCAtWaitBreaksOffWithoutWaitingForTheReceiver) {
  TempDir dir;
  Simulator silent({"--silent"}, dir.file("port"));
  Session session({{"FRGCAT_PORT", dir.file("port")}});
  ASSERT_TRUE(session.waitForText(22, "Wait...", 3000)) << session.last().dump();
  const auto start = std::chrono::steady_clock::now();
  session.keys({"C-c"});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.row(23).rfind("*Break*", 0) == 0; }, 1500))
      << session.last().dump();
  // Well inside the 2 s the silent receiver would otherwise hold it.
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(1000));
  ::testing::Test::RecordProperty(
      "ms_to_break", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  ASSERT_TRUE(session.waitForText(24, "Hit any key to return to system")) << session.last().dump();
  ASSERT_TRUE(session.typeUntilExit("x"));
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

TEST(StatusRead, AFrequencyOutsideTheReceiversRangeIsMarkedAndTraced) {
  struct Case {
    const char* tenHz;
    const char* shown;
  } cases[] = {{"4341504", "43415.04"}, {"3344", "   33.44"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenHz);
    TempDir dir;
    Simulator sim({"--block-frequency", c.tenHz}, dir.file("port"));
    Session session({{"FRGCAT_PORT", dir.file("port")}, {"FRGCAT_TRACE", dir.file("trace")}});
    ASSERT_TRUE(session.waitFor([&](const Capture& s) {
      return s.text(22, 30, 48) == std::string("Frequency: ") + c.shown;
    })) << session.last().dump();
    const Capture& s = session.last();
    EXPECT_EQ(s.text(23, 14, 66), "not a frequency the receiver can hold: check the line");
    EXPECT_EQ(s.cell(23, 14).background, Cyan);
    EXPECT_NE(readFile(dir.file("trace")).find("is not one the receiver can hold"), std::string::npos);
    session.type("q");
    ASSERT_TRUE(session.waitExit());
  }
}

}  // namespace
}  // namespace frgcat::e2e
