// SPDX-License-Identifier: GPL-3.0-or-later
// The watch end to end against the virtual receiver: rows kept through
// kill -9, a restart on the same file, the signals it acts on, the receiver
// put back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FrgcatRun.h"
#include "Harness.h"

namespace frgcat::e2e {
namespace {

const std::string kHeader = "utc,frequency_khz,meter,strength_db";

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line whole: the header once, then rows of the watch.
::testing::AssertionResult wholeRows(const std::string& text, std::size_t& rows) {
  if (text.empty() || text.back() != '\n') return ::testing::AssertionFailure() << "a line cut short: " << text;
  const std::vector<std::string> lines = linesOf(text);
  if (lines.front() != kHeader) return ::testing::AssertionFailure() << "header " << lines.front();
  static const std::regex row(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ,(5000\.00,200,33|10000\.00,20,-44))");
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!std::regex_match(lines[i], row)) return ::testing::AssertionFailure() << "line " << i + 1 << ": " << lines[i];
  rows = lines.size() - 1;
  return ::testing::AssertionSuccess();
}

std::size_t rowCount(const std::string& path) {
  const std::string text = readFile(path);
  return text.empty() ? 0 : linesOf(text).size() - 1;
}

struct WatchTest : ::testing::Test {
  TempDir dir;
  std::string log = dir.file("watch.csv");
  WatchTest() { writeText(dir.file("band.signals"), "5000 4 200\n"); }
  std::vector<std::string> simWords() const {
    return {"--signals", dir.file("band.signals"), "--meter", "20", "--frequency", "9410"};
  }
  std::vector<std::string> watchWords(std::vector<std::string> more = {}) const {
    std::vector<std::string> words{"--watch", "5000,10000", "--every", "1", "--mode", "AM", "--output", log};
    words.insert(words.end(), more.begin(), more.end());
    return words;
  }
};

TEST_F(WatchTest, RowsAreKeptThroughKill9AndARestartGoesOnUnderTheHeader) {
  Simulator sim(simWords());
  {
    Frgcat watch(watchWords(), sim.port());
    ASSERT_TRUE(waitUntil([&] { return rowCount(log) >= 5; }, 15000)) << watch.err();
    ASSERT_EQ(::kill(watch.pid(), SIGKILL), 0);
    EXPECT_EQ(watch.wait(), 128 + SIGKILL);
  }
  // The simulator's pty, like a real port at its last close, forgets the
  // exclusive mode of the program killed on it, as soon as it sees it go.
  ASSERT_TRUE(
      waitUntil([&] { return sim.log().find("exclusive mode of a program gone ended") != std::string::npos; }, 3000))
      << sim.log();
  std::size_t killed = 0;
  ASSERT_TRUE(wholeRows(readFile(log), killed));
  EXPECT_GE(killed, 5u);

  Frgcat again(watchWords({"--for", "3s"}), sim.port());
  ASSERT_EQ(again.wait(), 0) << again.err();
  std::size_t after = 0;
  ASSERT_TRUE(wholeRows(readFile(log), after));
  EXPECT_GE(after, killed + 4);  // two rounds or more of two rows, under the one header
  // kill -9 left no time to put the receiver back: the restart finds it on
  // the frequency last visited, in AM, and puts back what it found.
  static const std::regex foundAndPutBack(
      R"(the receiver as found: VFO,(5000|10000)\.00,AM,wide,\n(.|\n)*rows written to [^;]*; put back frequency \1\.00 kHz\n)");
  EXPECT_TRUE(std::regex_search(again.err(), foundAndPutBack)) << again.err();
}

TEST_F(WatchTest, SigtermEndsTheRoundPutsTheReceiverBackAndExits143) {
  Simulator sim(simWords());
  const auto before = sim.state();
  Frgcat watch(watchWords({"--plot", dir.file("watch.svg")}), sim.port());
  ASSERT_TRUE(waitUntil([&] { return rowCount(log) >= 2; }, 15000)) << watch.err();
  ASSERT_EQ(::kill(watch.pid(), SIGUSR1), 0);  // the picture while it runs
  ASSERT_TRUE(waitUntil([&] { return readFile(dir.file("watch.svg")).find("</svg>") != std::string::npos; }, 5000));
  EXPECT_NE(readFile(dir.file("watch.svg")).find("data-frequency=\"5000.00\""), std::string::npos);

  // SIGHUP after a rotation: the rows go on in a new file at the path.
  ASSERT_EQ(::rename(log.c_str(), dir.file("watch.csv.1").c_str()), 0);
  ASSERT_EQ(::kill(watch.pid(), SIGHUP), 0);
  ASSERT_TRUE(waitUntil([&] { return rowCount(log) >= 2; }, 10000)) << watch.err();
  EXPECT_EQ(linesOf(readFile(log)).front(), kHeader);

  ASSERT_EQ(::kill(watch.pid(), SIGTERM), 0);
  EXPECT_EQ(watch.wait(), 128 + SIGTERM) << watch.err();
  EXPECT_NE(watch.err().find(log + " opened again"), std::string::npos) << watch.err();
  EXPECT_NE(watch.err().find("ended by signal 15"), std::string::npos) << watch.err();
  EXPECT_TRUE(waitUntil([&] { return sim.state() == before; }, 3000));
  std::size_t rows = 0;
  EXPECT_TRUE(wholeRows(readFile(dir.file("watch.csv.1")), rows));
  EXPECT_TRUE(wholeRows(readFile(log), rows));
}

// Found in memory operation on channel 5, tuned off it to 9415.00 AM, and
// ended by a stop signal that is neither SIGTERM nor SIGINT: both watches
// put back the operation, the channel, the tuning and the mode, and exit
// 128 + the signal.
TEST_F(WatchTest, EveryStopSignalPutsAWatchInMemoryOperationBack) {
  writeText(dir.file("plan.csv"), "channel,frequency_khz,mode,filter,name\n5,9400.00,USB,wide,\n6,5000.00,AM,wide,\n");
  const struct {
    std::vector<std::string> form;
    int signal;
  } cases[] = {
      {{"--watch", "5000", "--mode", "CW-N"}, SIGQUIT},
      {{"--watch-memory"}, SIGQUIT},
      {{"--watch", "5000,10000"}, SIGUSR2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form[0] + " " + std::to_string(c.signal));
    std::vector<std::string> words = simWords();
    words.insert(words.end(), {"--memory", dir.file("plan.csv")});
    Simulator sim(words);
    operate(sim, {0, 0, 0, 5, 0x02}, "operation", "memory");              // recall channel 5
    operate(sim, {0x00, 0x15, 0x94, 0x00, 0x0A}, "frequency", "941500");  // memory tuning
    operate(sim, {0, 0, 0, 4, 0x0C}, "mode", "4");                        // AM
    const auto before = sim.state();
    const std::string output = dir.file("watch" + std::to_string(&c - cases) + ".csv");
    std::vector<std::string> watchWords = c.form;
    watchWords.insert(watchWords.end(), {"--every", "1", "--output", output});
    Frgcat watch(watchWords, sim.port());
    ASSERT_TRUE(waitUntil([&] { return rowCount(output) >= 2; }, 15000)) << watch.err();
    ASSERT_EQ(::kill(watch.pid(), c.signal), 0);
    EXPECT_EQ(watch.wait(), 128 + c.signal) << watch.err();
    EXPECT_TRUE(waitUntil([&] { return sim.state() == before; }, 3000)) << watch.err();
    EXPECT_NE(watch.err().find("ended by signal " + std::to_string(c.signal) + " at "), std::string::npos)
        << watch.err();
    EXPECT_NE(watch.err().find("memory operation on channel 5, memory tuning to 9415.00 kHz, mode AM\n"),
              std::string::npos)
        << watch.err();
  }
}

// The receiver gone for a while (the simulator stopped, then started again
// on the same port) is a gap: said with its time when it goes and when it
// answers again, and the watch goes on; with a schedule each row names the
// station.
TEST_F(WatchTest, AReceiverGoneIsAGapAndTheRowsNameTheStationOnAir) {
  writeText(dir.file("day.csv"), "5000;0000-2400;;USA;WWV;-TS;NAm;;1;;;\n");
  const std::string port = dir.file("port");
  std::optional<Simulator> sim(std::in_place, simWords(), port);
  Frgcat watch({"--watch", "5000", "--every", "1", "--output", log, "--schedule", dir.file("day.csv")}, port);
  ASSERT_TRUE(waitUntil([&] { return rowCount(log) >= 2; }, 15000)) << watch.err();
  sim.reset();
  ASSERT_TRUE(waitUntil([&] { return watch.err().find("the receiver is gone") != std::string::npos; }, 10000))
      << watch.err();
  const std::size_t whileGone = rowCount(log);
  ::usleep(2'500'000);
  EXPECT_EQ(rowCount(log), whileGone);
  sim.emplace(simWords(), port);
  ASSERT_TRUE(waitUntil([&] { return watch.err().find("answers again") != std::string::npos; }, 15000)) << watch.err();
  ASSERT_TRUE(waitUntil([&] { return rowCount(log) >= whileGone + 2; }, 10000)) << watch.err();
  ASSERT_EQ(::kill(watch.pid(), SIGINT), 0);
  EXPECT_EQ(watch.wait(), 128 + SIGINT) << watch.err();
  static const std::regex said(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ: the receiver is gone, no rows until it answers again: error 57 (.|\n)*)"
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ: the receiver answers again\n)");
  EXPECT_TRUE(std::regex_search(watch.err(), said)) << watch.err();
  const std::vector<std::string> lines = linesOf(readFile(log));
  EXPECT_EQ(lines.front(), kHeader + ",station");
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(",5000.00,200,33,WWV")) << lines[i];
}

// Bad values and every file the watch cannot write or must not write send
// nothing: exit 2 with the path and the reason, every file as it was, and
// the log not made.
TEST_F(WatchTest, BadValuesAndFilesItCannotWriteSendNothing) {
  Simulator sim(simWords());
  writeText(dir.file("other.csv"), "channel,frequency_khz,mode,filter,name\n");
  const std::string schedule = "5000;0000-2400;;USA;WWV;-TS;NAm;;1;;;\n";
  writeText(dir.file("day.svg"), schedule);
  ::mkdir(dir.file("folder").c_str(), 0755);
  writeText(dir.file("plot.svg"), "<svg/>\n");
  ::symlink(dir.file("plot.svg").c_str(), dir.file("plot-link.svg").c_str());
  const struct {
    std::vector<std::string> words;
    int status;
    std::string err;
  } cases[] = {
      {{"--watch", "5000", "--every", "0", "--output", log},
       2,
       "frgcat: --every must be whole seconds from 1 to 86400, not \"0\"\n"},
      {{"--watch", "5000", "--every", "1", "--for", "2d", "--output", log},
       2,
       "frgcat: --for must be a duration such as 90, 90s, 15m or 8h (up to 366 days), not \"2d\"\n"},
      {{"--watch", "5000", "--every", "1", "--output", dir.file("other.csv")},
       2,
       "frgcat: " + dir.file("other.csv") + ": has another header than " + kHeader +
           ": not a log of this watch; nothing sent\n"},
      {{"--watch", "5000", "--every", "1", "--output", log, "--serve"},
       2,
       "frgcat: --watch and --serve go one at a time\n"},
      {{"--watch", "5000", "--every", "1", "--output", log, "--plot", dir.file("watch.png")},
       2,
       "frgcat: --plot " + dir.file("watch.png") + ": the picture is SVG: give a name ending in .svg\n"},
      {{"--watch", "5000", "--every", "1", "--output", log, "--plot", dir.file("missing/watch.svg")},
       2,
       "frgcat: cannot write " + dir.file("missing/watch.svg") + ": No such file or directory; nothing sent\n"},
      {{"--watch", "5000", "--every", "1", "--output", dir.file("missing/watch.csv")},
       2,
       "frgcat: " + dir.file("missing/watch.csv") + ": cannot open it: No such file or directory; nothing sent\n"},
      {{"--watch", "5000", "--every", "1", "--output", dir.file("folder")},
       2,
       "frgcat: " + dir.file("folder") + ": cannot open it: Is a directory; nothing sent\n"},
      {{"--watch", "5000", "--every", "1", "--output", dir.file("plot-link.svg"), "--plot", dir.file("plot.svg")},
       2,
       "frgcat: --output and --plot are one file, " + dir.file("plot.svg") + "; nothing sent\n"},
      {{"--watch", "5000", "--every", "1", "--output", log, "--schedule", dir.file("day.svg"), "--plot",
        dir.file("day.svg")},
       2,
       "frgcat: --plot " + dir.file("day.svg") + " is the --schedule file " + dir.file("day.svg") +
           ": a watch never writes the file it reads; nothing sent\n"},
  };
  for (const auto& c : cases) {
    Frgcat run(c.words, sim.port());
    SCOPED_TRACE(c.err);
    EXPECT_EQ(run.wait(), c.status);
    EXPECT_EQ(run.err(), c.err);
  }
  EXPECT_TRUE(sim.frames().empty()) << sim.log();
  EXPECT_EQ(readFile(dir.file("other.csv")), "channel,frequency_khz,mode,filter,name\n");
  EXPECT_EQ(readFile(dir.file("day.svg")), schedule);
  EXPECT_NE(::access(log.c_str(), F_OK), 0) << "the log is made only once its files are checked";
  EXPECT_EQ(readFile(dir.file("plot.svg")), "<svg/>\n");
}

}  // namespace
}  // namespace frgcat::e2e
