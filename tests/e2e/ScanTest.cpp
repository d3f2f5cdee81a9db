// SPDX-License-Identifier: GPL-3.0-or-later
// The scans end to end: frgcat --scan and --scan-memory against the virtual
// receiver with stations on the air. What the receiver was left as is read
// from its state file, what it took from its log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FrgcatRun.h"
#include "Harness.h"

namespace frgcat::e2e {
namespace {

// Two stations: 5905 kHz heard only there, 5925 kHz heard 5920 to 5930.
const std::string kSignals = "# test band\n5905 4 200\n5925 10 120\n";
// The meter value passed to the simulator as --meter, read wherever no station in kSignals is
// heard. Expected rows show it as "20,-44", so changing it means changing those literal rows too.
constexpr int kPlain = 20;

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller hands its path to another process. An existing file is truncated, and binary
// mode writes the bytes as given.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A final line end adds no empty last line, and a last line without one still counts, so for a CSV
// file size() - 1 is the number of data rows. Empty text gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What frgcat sent, without the frames the test sent itself.
std::size_t countFrames(const Simulator& sim, const std::string& frame) {
  // Held in a local so that begin() and end() below belong to the same vector.
  const std::vector<std::string> frames = sim.frames();
  // The whole frame text must match. The tests count "00 00 00 00 F7" as the meter reads, one for
  // each point measured.
  return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), frame));
}

// The receiver's state once it has acted on the last frames frgcat sent
// before it ended.
::testing::AssertionResult settlesAs(const Simulator& sim, const std::map<std::string, std::string>& expected) {
  // Polled because frgcat can have exited before the receiver has acted on its last frames. The
  // entire state map is compared, so a leftover in a key the scan had no reason to touch also
  // fails.
  if (waitUntil([&] { return sim.state() == expected; }, 3000)) return ::testing::AssertionSuccess();
  std::string shown;
  // The state is read afresh here, so the message can show something slightly later than the last
  // comparison saw.
  for (const auto& [key, value] : sim.state()) shown += key + " " + value + "; ";
  return ::testing::AssertionFailure() << "the receiver is left as " << shown;
}

// The member order matters: signals is initialised from dir, so dir has to be declared first, and
// the constructor body fills the file once both exist. GoogleTest builds a new fixture for each
// test, so no file carries over from one test to the next.
struct ScanTest : ::testing::Test {
  TempDir dir;
  std::string signals = dir.file("band.signals");
  ScanTest() { writeText(signals, kSignals); }
  std::vector<std::string> simWith(std::vector<std::string> more = {}) {
    std::vector<std::string> words{"--signals", signals, "--meter", std::to_string(kPlain), "--frequency", "9410"};
    // Extra words go after the defaults, so a test can repeat an option that is already there. The
    // line fault test does so, adding --frequency 5910 behind the standard 9410.
    words.insert(words.end(), more.begin(), more.end());
    return words;
  }
};

// The memory channel holds 7050.00 LSB while the VFO is on 9410.00 USB, so the two cannot be
// mistaken for each other: the VFO's own values have to return as well as the operation on channel
// 3.
TEST_F(ScanTest, TheSweepReadsTheStationsAndPutsFrequencyModeAndMemoryOperationBack) {
  writeText(dir.file("plan.csv"), "channel,frequency_khz,mode,filter,name\n3,7050.00,LSB,wide,\n");
  Simulator sim(simWith({"--memory", dir.file("plan.csv")}));
  operate(sim, {0, 0, 0, 3, 0x02}, "operation", "memory");  // recall channel 3
  // Taken after the recall, so that memory operation on channel 3 is part of what has to come
  // back.
  const auto before = sim.state();
  Frgcat scan({"--scan", "5900", "5935", "5", "--mode", "AM"}, sim.port());
  ASSERT_EQ(scan.wait(), 0) << scan.err();
  // From 5900 to 5935 in steps of 5 is 35 / 5 + 1 = 8 points, both ends included. The station at
  // 5905 is too narrow to show at 5900 or 5910, while the one at 5925 shows at three points, its
  // edges 5920 and 5930 among them.
  EXPECT_EQ(scan.out(),
            "frequency_khz,meter,strength_db\n"
            "5900.00,20,-44\n"
            "5905.00,200,33\n"
            "5910.00,20,-44\n"
            "5915.00,20,-44\n"
            "5920.00,120,0\n"
            "5925.00,120,0\n"
            "5930.00,120,0\n"
            "5935.00,20,-44\n");
  EXPECT_NE(scan.err().find("the receiver as found: VFO,9410.00,USB,wide,; memory operation on channel 3\n"),
            std::string::npos)
      << scan.err();
  EXPECT_NE(scan.err().find("put back frequency 9410.00 kHz, mode USB, memory operation on channel 3"),
            std::string::npos)
      << scan.err();
  EXPECT_TRUE(settlesAs(sim, before));
  // One meter read for each of the eight rows: no point is read twice and none is read outside the
  // sweep.
  EXPECT_EQ(countFrames(sim, "00 00 00 00 F7"), 8u);
}

// Both scans started in memory operation on channel 5, tuned off it to
// 9415.00 AM: the operation, the channel, the tuning and the mode come back.
TEST_F(ScanTest, AScanInMemoryOperationTunedOffItsChannelPutsAllOfItBack) {
  writeText(dir.file("plan.csv"), "channel,frequency_khz,mode,filter,name\n5,9400.00,USB,wide,\n6,5905.00,AM,wide,\n");
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{"--scan", "5900", "5910", "5", "--mode", "CW-N"}, {"--scan-memory"}}) {
    SCOPED_TRACE(form[0]);
    // A new receiver for each form, so the second scan does not start from what the first one
    // left.
    Simulator sim(simWith({"--memory", dir.file("plan.csv")}));
    // The recall comes first, because the frequency frame that follows counts as memory tuning
    // only in memory operation. Channel 5 holds 9400.00 USB, so recalling it alone would not
    // restore the 9415.00 AM set below.
    operate(sim, {0, 0, 0, 5, 0x02}, "operation", "memory");              // recall channel 5
    // The first four bytes carry the frequency as decimal digit pairs, lowest pair first, in units
    // of 10 Hz: 00 15 94 00 read backwards is 00941500, which is 9415.00 kHz and the "941500" of
    // the state.
    operate(sim, {0x00, 0x15, 0x94, 0x00, 0x0A}, "frequency", "941500");  // memory tuning
    operate(sim, {0, 0, 0, 4, 0x0C}, "mode", "4");                        // AM
    const auto before = sim.state();
    Frgcat scan(form, sim.port());
    ASSERT_EQ(scan.wait(), 0) << scan.err();
    EXPECT_TRUE(settlesAs(sim, before)) << scan.err();
    EXPECT_NE(scan.err().find("memory operation on channel 5, memory tuning to 9415.00 kHz, mode AM"),
              std::string::npos)
        << scan.err();
  }
}

// Every stop signal stops the scan between points, puts the receiver back
// and ends it with 128 + the signal; the rows read are written whole.
TEST_F(ScanTest, EachStopSignalPutsTheReceiverBackAndKeepsTheRows) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(signal);
    Simulator sim(simWith());
    const auto before = sim.state();
    // A file for each signal, such as band15.csv for SIGTERM, so rows from an earlier pass cannot
    // satisfy the checks.
    const std::string output = dir.file("band" + std::to_string(signal) + ".csv");
    // 300 / 5 + 1 = 61 points with a dwell of 100 ms at each leave plenty of the sweep to run when
    // the signal arrives after the third meter read.
    Frgcat scan({"--scan", "5900", "6200", "5", "--mode", "AM-N", "--dwell", "100", "--output", output}, sim.port());
    ASSERT_TRUE(waitUntil([&] { return countFrames(sim, "00 00 00 00 F7") >= 3; }, 10000));
    ASSERT_EQ(::kill(scan.pid(), signal), 0);
    // For example 143 for SIGTERM (15) and 129 for SIGHUP (1).
    EXPECT_EQ(scan.wait(), 128 + signal) << scan.err();
    EXPECT_TRUE(settlesAs(sim, before)) << scan.err();
    const std::vector<std::string> rows = linesOf(readFile(output));
    // The header and two points are certain: three reads were seen, and only the last can have
    // been cut short. This also guards the rows[1] below.
    ASSERT_GE(rows.size(), 3u) << scan.err();
    // A meter read the signal cut short is no row.
    const std::size_t meterReads = countFrames(sim, "00 00 00 00 F7");
    // With three reads sent, the file has four lines if the last read was completed and three if
    // it was not.
    EXPECT_TRUE(rows.size() - 1 == meterReads || rows.size() == meterReads) << rows.size() << " " << meterReads;
    EXPECT_EQ(rows[1], "5900.00,20,-44");
    EXPECT_NE(scan.err().find("stopped; " + std::to_string(rows.size() - 1) + " of 61 points read; put back"),
              std::string::npos)
        << scan.err();
  }
}

// The dial locked on the receiver's panel half way: the put-back frames are
// ignored, and the scan says where the receiver was left and exits 1.
TEST_F(ScanTest, AReceiverThatCannotBePutBackIsSaidAsItIs) {
  Simulator sim(simWith({"--control", dir.file("control")}));
  Frgcat scan({"--scan", "5900", "5950", "5", "--mode", "CW-N", "--dwell", "100"}, sim.port());
  ASSERT_TRUE(waitUntil([&] { return countFrames(sim, "00 00 00 00 F7") >= 3; }, 10000));
  writeControl(dir.file("control"), "lock on");
  // The lock has to be in force before the frequency is taken below, or the sweep could still move
  // it. A key missing from the state map reads as an empty string, so the wait simply goes on.
  ASSERT_TRUE(waitUntil([&] { return sim.state()["lock"] == "1"; }, 3000)) << sim.log();
  const std::string tuned = sim.state()["frequency"];  // locked: the scan's next frames leave it there
  EXPECT_EQ(scan.wait(), 1) << scan.err();
  // The state gives the frequency in units of 10 Hz without a point, so the last two digits are
  // the decimals: "591000" becomes "5910.00".
  const std::string khz = tuned.substr(0, tuned.size() - 2) + "." + tuned.substr(tuned.size() - 2);
  // The locked dial holds the frequency; the mode went back.
  EXPECT_NE(scan.err().find("frgcat: the receiver was not put back: it is on " + khz + " USB in VFO operation\n"),
            std::string::npos)
      << scan.err();
}

TEST_F(ScanTest, CtrlCHalfWayKeepsTheRowsSoFarAndPutsTheReceiverBack) {
  Simulator sim(simWith());
  const auto before = sim.state();
  const std::string output = dir.file("band.csv");
  Frgcat scan({"--scan", "5900", "6200", "5", "--mode", "CW-N", "--dwell", "100", "--output", output}, sim.port());
  ASSERT_TRUE(waitUntil([&] { return countFrames(sim, "00 00 00 00 F7") >= 3; }, 10000));
  ASSERT_EQ(::kill(scan.pid(), SIGINT), 0);
  // 128 + 2, the number of SIGINT.
  EXPECT_EQ(scan.wait(), 130) << scan.err();
  const std::vector<std::string> rows = linesOf(readFile(output));
  ASSERT_GE(rows.size(), 4u) << scan.err();
  // The full sweep would write 62 lines, header included, so a count under 20 shows that the
  // signal ended it early.
  EXPECT_LT(rows.size(), 20u);
  EXPECT_EQ(rows[0], "frequency_khz,meter,strength_db");
  EXPECT_EQ(rows[1], "5900.00,20,-44");
  EXPECT_EQ(rows[2], "5905.00,200,33");
  EXPECT_EQ(rows.size() - 1, countFrames(sim, "00 00 00 00 F7"));
  EXPECT_NE(scan.err().find("stopped; " + std::to_string(rows.size() - 1) + " of 61 points read; put back"),
            std::string::npos)
      << scan.err();
  EXPECT_TRUE(settlesAs(sim, before));
}

// 5900 reads 20, below the limit of 100, and 5905 reads 200, so the sweep ends at its second
// point. The row that met the limit is still written, and this is a normal end with status 0 and
// no put-back.
TEST_F(ScanTest, StopAtStaysOnTheFirstStation) {
  Simulator sim(simWith());
  Frgcat scan({"--scan", "5900", "6000", "5", "--stop-at", "100"}, sim.port());
  ASSERT_EQ(scan.wait(), 0) << scan.err();
  EXPECT_EQ(scan.out(), "frequency_khz,meter,strength_db\n5900.00,20,-44\n5905.00,200,33\n");
  EXPECT_NE(scan.err().find("meter 100 or more at 5905.00,200,33; the receiver stays there"), std::string::npos)
      << scan.err();
  // 5905.00 kHz in units of 10 Hz, awaited since the receiver can lag behind frgcat's exit.
  EXPECT_TRUE(waitUntil([&] { return sim.state()["frequency"] == "590500"; }, 3000));
  // No --mode was given, so the receiver is still in the USB it started with.
  EXPECT_EQ(sim.state()["mode"], "1");
}

TEST_F(ScanTest, BadInputSendsNothing) {
  Simulator sim(simWith());
  // The odd one is 50 to 30000 in steps of 0.01: its ends and step are plausible on their own, but
  // together they ask for 29950 / 0.01 + 1 = 2995001 points.
  const std::vector<std::vector<std::string>> cases{
      {"--scan", "6200", "5900", "5"},
      {"--scan", "5900", "6200", "0"},
      {"--scan", "5900", "6200", "-5"},
      {"--scan", "40", "6200", "5"},
      {"--scan", "5900", "30001", "5"},
      {"--scan", "50", "30000", "0.01"},
      {"--scan", "5900", "6200", "5", "--mode", "DSB"},
      {"--scan", "5900", "6200", "5", "--dwell", "2001"},
      {"--scan-memory", "--skip", "53"},
  };
  for (const std::vector<std::string>& words : cases) {
    Frgcat scan(words, sim.port());
    // Status 2 means the request was refused before anything was sent; the tests of a locked dial
    // or a dead line expect 1 instead.
    EXPECT_EQ(scan.wait(), 2) << words[1];
    const std::vector<std::string> said = linesOf(scan.err());
    ASSERT_EQ(said.size(), 1u) << scan.err();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(said[0].rfind("frgcat: ", 0), 0u) << said[0];
    EXPECT_EQ(scan.out(), "");
  }
  // One receiver serves all the cases, so this single check after the loop covers every one of
  // them.
  EXPECT_TRUE(sim.frames().empty());
}

// Every file a scan will write is checked before a frame: exit 2 with the
// path and the reason, nothing on the line, every file as it was.
TEST_F(ScanTest, TheFilesAScanWritesAreCheckedBeforeTheFirstFrame) {
  Simulator sim(simWith());
  const std::string plan = dir.file("plan.csv");
  writeText(plan, "channel,frequency_khz,mode,filter,name\n1,5905.00,AM,wide,one\n");
  ::symlink(plan.c_str(), dir.file("also.csv").c_str());
  ::link(plan.c_str(), dir.file("hard.csv").c_str());
  ::mkdir(dir.file("folder").c_str(), 0755);
  // The last four cases name one file in different ways: the same path, a symbolic link, a hard
  // link and a path with "./" in it. Comparing the path strings would catch only the first, so the
  // file itself has to be compared.
  const struct {
    std::vector<std::string> words;
    std::string says;
  } cases[] = {
      {{"--scan", "5900", "5930", "5", "--output", dir.file("missing/band.csv")},
       "cannot write " + dir.file("missing/band.csv") + ": No such file or directory; nothing sent"},
      {{"--scan", "5900", "5930", "5", "--output", dir.file("folder")},
       "cannot write " + dir.file("folder") + ": Is a directory; nothing sent"},
      {{"--scan", "5900", "5930", "5", "--plot", dir.file("missing/band.svg")},
       "cannot write " + dir.file("missing/band.svg") + ": No such file or directory; nothing sent"},
      {{"--scan", "5900", "5930", "5", "--plot", dir.file("band.png")}, "the picture is SVG"},
      {{"--scan-memory", "--names", plan, "--output", plan}, "--output " + plan + " is the --names file " + plan},
      {{"--scan-memory", "--names", plan, "--output", dir.file("also.csv")}, "is the --names file"},
      {{"--scan-memory", "--names", plan, "--output", dir.file("hard.csv")}, "is the --names file"},
      {{"--scan-memory", "--names", dir.file("./plan.csv"), "--output", plan}, "is the --names file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Frgcat scan(c.words, sim.port());
    EXPECT_EQ(scan.wait(), 2) << scan.err();
    EXPECT_NE(scan.err().find(c.says), std::string::npos) << scan.err();
    EXPECT_EQ(linesOf(scan.err()).size(), 1u) << scan.err();
  }
  EXPECT_TRUE(sim.frames().empty()) << sim.log();
  // The plan was named as --output in four of the cases, so unchanged text shows that the check
  // did not truncate it.
  EXPECT_EQ(readFile(plan), "channel,frequency_khz,mode,filter,name\n1,5905.00,AM,wide,one\n");
  if (::geteuid() != 0) {  // root writes anywhere
    ::chmod(dir.file("folder").c_str(), 0555);
    // The folder now has no write permission, so band.csv cannot be created in it.
    Frgcat scan({"--scan", "5900", "5930", "5", "--output", dir.file("folder/band.csv")}, sim.port());
    EXPECT_EQ(scan.wait(), 2);
    EXPECT_NE(scan.err().find("Permission denied; nothing sent"), std::string::npos) << scan.err();
    ::chmod(dir.file("folder").c_str(), 0755);
  }
}

// The lock is learned only by asking the receiver, so one frame does go out and the status is 1,
// not the 2 of a refused command line.
TEST_F(ScanTest, ALockedDialIsRefusedAfterTheStatusRequest) {
  Simulator sim(simWith());
  operate(sim, {0, 0, 0, 1, 0x04}, "lock", "1");
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--scan", "5900", "6200", "5"}, {"--scan-memory"}}) {
    // The second form runs against the same receiver, so only the frames after this count belong
    // to the scan under test.
    const std::size_t framesBefore = sim.frames().size();
    Frgcat scan(words, sim.port());
    EXPECT_EQ(scan.wait(), 1);
    EXPECT_NE(scan.err().find("the dial is locked"), std::string::npos) << scan.err();
    const std::vector<std::string> frames = sim.frames();
    EXPECT_EQ(std::vector<std::string>(frames.begin() + static_cast<std::ptrdiff_t>(framesBefore), frames.end()),
              std::vector<std::string>{"00 00 00 00 10"});
  }
}

// Channels 2 and 5 are left out by --skip "2,5-7", whose range may cover channels that hold
// nothing, as 6 and 7 do here. Channel 3 is empty and gets no row although it is not skipped.
// Channel 51 has no entry in the names file and keeps an empty name, and the VFO row of that file
// is passed over.
TEST_F(ScanTest, TheMemoryScanPassesOverSkippedChannelsAndNamesTheRest) {
  writeText(dir.file("plan.csv"),
            "channel,frequency_khz,mode,filter,name\n"
            "1,5905.00,AM,wide,\n"
            "2,5910.00,AM,narrow,\n"
            "4,5925.00,USB,wide,\n"
            "5,7050.00,LSB,wide,\n"
            "51,5930.00,CW,narrow,\n");
  writeText(dir.file("names.csv"),
            "channel,frequency_khz,mode,filter,name\n"
            "1,5905.00,AM,wide,\"Radio One, 49 m\"\n"
            "4,5925.00,USB,wide,utility\n"
            "VFO,9410.00,USB,wide,not a channel\n");
  Simulator sim(simWith({"--memory", dir.file("plan.csv")}));
  const auto before = sim.state();
  Frgcat scan({"--scan-memory", "--skip", "2,5-7", "--names", dir.file("names.csv"), "--dwell", "0"}, sim.port());
  ASSERT_EQ(scan.wait(), 0) << scan.err();
  // A name with a comma in it has to come out quoted again, or the row would gain a column.
  EXPECT_EQ(scan.out(),
            "channel,frequency_khz,mode,filter,name,meter,strength_db\n"
            "1,5905.00,AM,wide,\"Radio One, 49 m\",200,33\n"
            "4,5925.00,USB,wide,utility,120,0\n"
            "51,5930.00,CW,narrow,,120,0\n");
  EXPECT_TRUE(settlesAs(sim, before));
  EXPECT_NE(scan.err().find("put back channel 1 selected, VFO operation on 9410.00 kHz"), std::string::npos)
      << scan.err();
}

TEST_F(ScanTest, AReceiverThatHangsUpKeepsTheRowsAndSaysWhatWasNotPutBack) {
  // The status request, three points and the next frequency, then the line goes dead.
  Simulator sim(simWith({"--hangup-after", "8"}));
  const std::string output = dir.file("band.csv");
  Frgcat scan({"--scan", "5900", "6200", "5", "--output", output}, sim.port());
  EXPECT_EQ(scan.wait(), 1) << scan.err();
  const std::vector<std::string> rows = linesOf(readFile(output));
  // The eight frames are 1 status request, 3 points of 2 frames each (frequency, then meter read)
  // and 1 more frequency. That leaves three complete rows below the header.
  ASSERT_EQ(rows.size(), 4u) << scan.err();
  EXPECT_EQ(rows[3], "5910.00,20,-44");
  EXPECT_NE(scan.err().find("frgcat: error "), std::string::npos) << scan.err();
  EXPECT_NE(scan.err().find("3 of 61 points read; not put back frequency 9410.00 kHz"), std::string::npos)
      << scan.err();
}

// The line hangs up half way and the receiver comes back on the same port
// name: the scan puts it back once it answers, and still ends in error.
TEST_F(ScanTest, AfterALineFaultTheReceiverIsPutBackOnceItAnswers) {
  // A port name chosen by the test, so that a second simulator can appear under the name frgcat
  // was started with.
  const std::string port = dir.file("port");
  auto sim = std::make_unique<Simulator>(simWith({"--hangup-after", "8"}), port);
  const std::string output = dir.file("band.csv");
  Frgcat scan({"--scan", "5900", "6200", "5", "--output", output}, port);
  ASSERT_TRUE(waitUntil([&] { return sim->log().find("hang") != std::string::npos; }, 10000)) << sim->log();
  // The new simulator is constructed before the assignment destroys the old one. It starts on 5910
  // and not on 9410, so the wait for 941000 below can only be met by a put-back frame, not by the
  // starting value.
  sim = std::make_unique<Simulator>(simWith({"--frequency", "5910"}), port);  // back, where the scan left it
  EXPECT_EQ(scan.wait(), 1) << scan.err();
  EXPECT_NE(scan.err().find("3 of 61 points read; put back frequency 9410.00 kHz"), std::string::npos) << scan.err();
  EXPECT_TRUE(waitUntil([&] { return sim->state()["frequency"] == "941000"; }, 3000)) << sim->log();
  EXPECT_EQ(linesOf(readFile(output)).size(), 4u) << "the rows read before the fault";
}

// head exits after three lines, so a later write by frgcat meets a closed pipe. The status of a
// pipeline is that of its last command, which is why frgcat's own goes to a file, and its messages
// go to another to keep them out of run.output.
TEST_F(ScanTest, AReaderThatGoesAwayStopsTheSweepAndTheReceiverIsPutBack) {
  Simulator sim(simWith());
  const auto before = sim.state();
  const CommandRun run = runCommand("{ FRGCAT_PORT=" + sim.port() + " FRGCAT_TRACE= " + frgcatBinary() +
                                    " --scan 5900 6200 5 --dwell 20 2>" + dir.file("err") + "; echo $? >" +
                                    dir.file("status") + "; } | head -n 3");
  EXPECT_EQ(run.output, "frequency_khz,meter,strength_db\n5900.00,20,-44\n5905.00,200,33\n");
  // A process killed by SIGPIPE would leave 141 here (128 + 13); 1 shows that frgcat saw the
  // failed write and ended by itself, which gives it the chance to put the receiver back.
  EXPECT_EQ(readFile(dir.file("status")), "1\n") << readFile(dir.file("err"));
  EXPECT_NE(readFile(dir.file("err")).find("frgcat: standard output: "), std::string::npos);
  EXPECT_LT(countFrames(sim, "00 00 00 00 F7"), 10u);
  EXPECT_TRUE(settlesAs(sim, before));
}

TEST_F(ScanTest, TheFilesAUserNamesAreWrittenAndReadAsTheMemoryFormsDo) {
  Simulator sim(simWith());
  // A link to the output stays a link, and the file it names takes the rows.
  ASSERT_EQ(::symlink(dir.file("kept.csv").c_str(), dir.file("link.csv").c_str()), 0);
  Frgcat scan({"--scan", "5900", "5905", "5", "--dwell", "0", "--output", dir.file("link.csv")}, sim.port());
  ASSERT_EQ(scan.wait(), 0) << scan.err();
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it and report the file behind it.
  // Replacing the link with a new file would fail the next check.
  ASSERT_EQ(::lstat(dir.file("link.csv").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(dir.file("kept.csv")), "frequency_khz,meter,strength_db\n5900.00,20,-44\n5905.00,200,33\n");

  // A names file far larger than any channel file is refused before any frame.
  writeText(dir.file("big.csv"), std::string(2 << 20, '#'));
  // The scan above has already sent frames to this receiver, so the refusal is checked against
  // this count and not against zero.
  const std::size_t frames = sim.frames().size();
  Frgcat big({"--scan-memory", "--names", dir.file("big.csv")}, sim.port());
  EXPECT_EQ(big.wait(), 2) << big.err();
  EXPECT_NE(big.err().find("not a channel file"), std::string::npos) << big.err();
  EXPECT_EQ(sim.frames().size(), frames);
}

TEST_F(ScanTest, OnATerminalTheProgressIsOneLineBelowTheRows) {
  Simulator sim(simWith());
  // The long dwell keeps each progress line on the screen long enough for a capture to catch the
  // one for point 4.
  Session session({{"FRGCAT_PORT", sim.port()}}, "--scan 5900 5940 5 --dwell 400");
  // The line as it stands part way: the rows so far above it.
  ASSERT_TRUE(session.waitFor(
      [](const Capture& c) {
        // While point 4 is being measured, the row directly above the progress line has to be that
        // of point 3, 5910.00.
        for (int row = 1; row <= 25; ++row)
          if (c.row(row).find("frgcat: point 4 of 9, 5915.00 kHz, ") == 0)
            return c.row(row).find(" s left") != std::string::npos && c.row(row - 1).rfind("5910.00,20,-44", 0) == 0;
        return false;
      },
      10000))
      << session.last().dump();
  ASSERT_TRUE(session.waitExit(15000));
  EXPECT_EQ(session.exitStatus(), 0);
  const Capture end = session.capture();
  int rows = 0;
  // After the end no progress line may remain. The data rows are the ones starting with "59",
  // which leaves out the header: 40 / 5 + 1 = 9 of them.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(end.row(row).find(": point "), std::string::npos) << end.dump();
    if (end.row(row).rfind("59", 0) == 0) ++rows;
  }
  EXPECT_EQ(rows, 9) << end.dump();
}

// The coordinates of "x,y x,y ..." or of every match of a number pattern.
std::vector<double> numbers(const std::string& text) {
  // The values come back as one flat list, so "10,20 30,40" gives four numbers and point i is at 2
  // * i and 2 * i + 1. Exponents are not understood: "1e3" would give 1 and 3.
  std::vector<double> values;
  const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

// An XPath query on the picture through xmllint, which parses it as XML first.
std::string xpath(const std::string& svg, const std::string& query) {
  // The query stands in single quotes for the shell, so queries have to use double quotes inside.
  // Errors are merged into the result, so a failed query shows up in the message of a failed
  // check.
  const CommandRun run = runCommand("xmllint --xpath '" + query + "' " + svg + " 2>&1");
  return run.output;
}

// Maps a value to its place on an axis from two of the axis's labels.
struct Axis {
  // A straight line through two labels. With 0 at 300 and 200 at 100, the value 50 lies at 300 +
  // 50 * (100 - 300) / 200 = 250, so an axis that runs upwards on the page works too. The two
  // values must differ, since their difference is the divisor.
  double value0, at0, value1, at1;
  double at(double value) const { return at0 + (value - value0) * (at1 - at0) / (value1 - value0); }
};

// The labels of a class as (value, position): the text and the x or y attribute.
Axis axisOf(const std::string& svg, const std::string& cls, const std::string& attribute) {
  // local-name() is needed because SVG elements are in a namespace, where a plain //text would
  // find nothing.
  const std::vector<double> values = numbers(xpath(svg, "//*[local-name()=\"text\"][@class=\"" + cls + "\"]/text()"));
  const std::vector<double> places =
      numbers(xpath(svg, "//*[local-name()=\"text\"][@class=\"" + cls + "\"]/@" + attribute));
  EXPECT_GE(values.size(), 2u);
  EXPECT_EQ(values.size(), places.size());
  // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value.
  // Without this return, front() would be called on an empty vector; the fallback maps each value
  // to itself.
  if (values.size() < 2 || places.size() != values.size()) return {0, 0, 1, 1};
  return {values.front(), places.front(), values.back(), places.back()};
}

TEST_F(ScanTest, ThePictureParsesAsXmlAndItsPointsAreTheRows) {
  if (runCommand("command -v xmllint >/dev/null").status != 0) GTEST_SKIP() << "xmllint (libxml2-utils) is needed";
  Simulator sim(simWith());
  const std::string svg = dir.file("band.svg");
  Frgcat scan({"--scan", "5900", "5950", "5", "--dwell", "0", "--plot", svg}, sim.port());
  ASSERT_EQ(scan.wait(), 0) << scan.err();
  ASSERT_EQ(runCommand("xmllint --noout " + svg).status, 0);
  const std::string svgText = readFile(svg);
  EXPECT_EQ(svgText.find("<script"), std::string::npos);
  EXPECT_EQ(svgText.find("href"), std::string::npos);
  const std::string title = xpath(svg, "string(//*[@class=\"title\"])");
  EXPECT_NE(title.find("5900.00 to 5950.00 kHz in 5.00 kHz steps, USB, dwell 0 ms"), std::string::npos) << title;

  // One polyline point for each row, its x and y in turn: 50 / 5 + 1 = 11 rows make 22 numbers.
  const std::vector<double> points =
      numbers(xpath(svg, "string(//*[local-name()=\"polyline\"][@class=\"trace\"]/@points)"));
  std::vector<std::string> rows = linesOf(scan.out());
  // Drops the header, so that rows[i] and point i belong together.
  rows.erase(rows.begin());
  ASSERT_EQ(points.size(), 2 * rows.size());
  const Axis x = axisOf(svg, "x-tick", "x");
  const Axis y = axisOf(svg, "y-tick", "y");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The row splits into frequency, meter and strength; the trace is drawn from the first two.
    const std::vector<double> row = numbers(rows[i]);
    EXPECT_NEAR(points[2 * i], x.at(row[0]), 0.11) << rows[i];
    EXPECT_NEAR(points[2 * i + 1], y.at(row[1]), 0.11) << rows[i];
  }
  const std::string peaks = xpath(svg, "//*[@class=\"peak\"]/text()");
  // 5920, 5925 and 5930 all read 120, yet this flat top gets a single label, at its middle.
  EXPECT_EQ(numbers(peaks), (std::vector<double>{5905.00, 5925.00})) << peaks;
}

TEST_F(ScanTest, TheMemoryPictureHasABarAChannel) {
  if (runCommand("command -v xmllint >/dev/null").status != 0) GTEST_SKIP() << "xmllint (libxml2-utils) is needed";
  writeText(dir.file("plan.csv"),
            "channel,frequency_khz,mode,filter,name\n1,5905.00,AM,wide,\n4,5925.00,USB,wide,\n9,7050.00,LSB,wide,\n");
  Simulator sim(simWith({"--memory", dir.file("plan.csv")}));
  const std::string svg = dir.file("channels.svg");
  Frgcat scan({"--scan-memory", "--dwell", "0", "--plot", svg}, sim.port());
  ASSERT_EQ(scan.wait(), 0) << scan.err();
  const std::vector<double> tops = numbers(xpath(svg, "//*[local-name()=\"rect\"][@class=\"bar\"]/@y"));
  const std::vector<double> heights = numbers(xpath(svg, "//*[local-name()=\"rect\"][@class=\"bar\"]/@height"));
  const Axis y = axisOf(svg, "y-tick", "y");
  // In channel order: 1 and 4 are on the two stations, while 9, on 7050.00, hears neither and
  // reads the plain value.
  const std::vector<double> meters{200, 120, kPlain};
  ASSERT_EQ(tops.size(), meters.size());
  ASSERT_EQ(heights.size(), meters.size());
  for (std::size_t i = 0; i < meters.size(); ++i) {
    EXPECT_NEAR(tops[i], y.at(meters[i]), 0.11);
    // In SVG the y of a rect is its top edge and y grows downwards, so y plus height is the foot
    // of the bar, which has to stand on the zero of the meter axis.
    EXPECT_NEAR(tops[i] + heights[i], y.at(0), 0.2);
  }
  // The labels are channel numbers, not frequencies, and the empty channels between 4 and 9 get
  // none.
  EXPECT_EQ(numbers(xpath(svg, "//*[@class=\"x-tick\"]/text()")), (std::vector<double>{1, 4, 9}));
}

}  // namespace
}  // namespace frgcat::e2e
