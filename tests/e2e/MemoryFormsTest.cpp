// SPDX-License-Identifier: GPL-3.0-or-later
// The memory channel forms end to end: frgcat --save-memory, --list-memory and
// --load-memory against the virtual receiver on a pseudo-terminal, with no
// terminal of their own. What the receiver took is read from its state file
// and its log.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FrgcatRun.h"
#include "Harness.h"

namespace frgcat::e2e {
namespace {

// Runs frgcat's memory forms as plain child processes and compares exit status, output and trace
// with what the virtual receiver logged and now holds. The helpers build channel files and read
// the receiver's channels back from its state file, so a load is judged by the receiver and not
// only by the program's own report. Tests that stop a run first wait for a progress line, a frame
// or an open descriptor, so that the signal lands in the intended phase. The last test puts the
// receiver on one end of a socat pty pair and checks that the device gets its settings back.
std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  // A folder that cannot be opened gives the empty set, the same as an empty one; for /proc/PID/fd
  // that covers a process already gone.
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(d))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(d);
  }
  return names;
}

// The stream is a temporary, closed at the end of the statement, so the text is on file before a
// program started next reads it. An existing file is replaced.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The state's "memory" lines, all of them, in order;
// the state file lies beside the port.
std::vector<std::string> memoryState(const Simulator& sim) {
  // Simulator::state() keeps one value for each first word, which cannot hold several "memory"
  // lines, so the file is read as text here.
  const std::string stateText = readFile(sim.port().substr(0, sim.port().rfind('/')) + "/state");
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < stateText.size()) {
    const std::size_t end = stateText.find('\n', at);
    const std::string line = stateText.substr(at, end - at);
    // "memory 1 705000 0" becomes "1 705000 0": channel, frequency in tens of Hz, mode number.
    if (line.rfind("memory ", 0) == 0) lines.push_back(line.substr(7));
    // A last line without a newline must end the loop here: npos + 1 is 0 and would start over
    // from the top.
    at = end == std::string::npos ? stateText.size() : end + 1;
  }
  return lines;
}

// Must stay above the plans built from it, since constants in one file are initialised from top to
// bottom.
const std::string kHeader = "channel,frequency_khz,mode,filter,name\n";

// A plan as an operator might keep it: comments, names, quotes, every
// setting, the scan edges and the VFO.
const std::string kKeptPlan = "# the evening plan\n" + kHeader +
                              "1,7050,LSB,wide,40 m net\n"
                              "2,14200.5,USB,wide,\n"
                              "3,10100.00,CW,wide,\n"
                              "4,7030.10,CW,narrow,QRP\n"
                              "12,9410.00,AM,narrow,\"BBC, evening\"\n"
                              "13,6000.00,AM,wide,\n"
                              "51,29600.00,FM,wide,scan edge\n"
                              "52,29700,FM,wide,\n"
                              "VFO,3700.00,LSB,wide,\n";
// kKeptPlan as it comes back from the receiver: comments and names are gone, and frequencies have
// two decimals, so 7050 returns as 7050.00 and 14200.5 as 14200.50.
const std::string kSavedPlan = kHeader +
                               "1,7050.00,LSB,wide,\n"
                               "2,14200.50,USB,wide,\n"
                               "3,10100.00,CW,wide,\n"
                               "4,7030.10,CW,narrow,\n"
                               "12,9410.00,AM,narrow,\n"
                               "13,6000.00,AM,wide,\n"
                               "51,29600.00,FM,wide,\n"
                               "52,29700.00,FM,wide,\n"
                               "VFO,3700.00,LSB,wide,\n";

TEST(MemorySave, WritesThePlanTheReceiverHoldsAndListsIt) {
  TempDir dir;
  writeText(dir.file("kept.csv"), kKeptPlan);
  Simulator sim({"--memory", dir.file("kept.csv")});
  const std::string saved = dir.file("saved.csv");
  // An older file in the way, so that the comparison below also shows it replaced as a whole, with
  // nothing of it left.
  writeText(saved, "the old plan\n");
  Frgcat save({"--save-memory", saved}, sim.port());
  ASSERT_EQ(save.wait(), 0) << save.err();
  EXPECT_EQ(readFile(saved), kSavedPlan);
  EXPECT_EQ(save.err(), "");
  EXPECT_EQ(sim.frames(), std::vector<std::string>{"00 00 00 00 10"});  // one block, nothing else

  Frgcat toOutput({"--save-memory", "-"}, sim.port());
  ASSERT_EQ(toOutput.wait(), 0) << toOutput.err();
  EXPECT_EQ(toOutput.out(), kSavedPlan);

  Frgcat list({"--list-memory"}, sim.port());
  ASSERT_EQ(list.wait(), 0) << list.err();
  EXPECT_EQ(list.out(),
            "Channel  Frequency (kHz)  Mode  Filter\n"
            "      1          7050.00  LSB   wide\n"
            "      2         14200.50  USB   wide\n"
            "      3         10100.00  CW    wide\n"
            "      4          7030.10  CW    narrow\n"
            "     12          9410.00  AM    narrow\n"
            "     13          6000.00  AM    wide\n"
            "     51         29600.00  FM    wide\n"
            "     52         29700.00  FM    wide\n"
            "    VFO          3700.00  LSB   wide    current\n");

  // What was saved loads into an empty receiver as the same channels.
  Simulator empty;
  Frgcat load({"--load-memory", saved}, empty.port());
  ASSERT_EQ(load.wait(), 0) << load.err();
  // The second receiver was filled only by the load, so equal lines mean that the saved file
  // carries frequency, mode and filter of every channel. The VFO is compared apart, as it has a
  // state line of its own.
  EXPECT_EQ(memoryState(empty), memoryState(sim));
  EXPECT_EQ(empty.state().at("vfo"), sim.state().at("vfo"));
}

TEST(MemoryLoad, StoresEachRowPutsTheVfoBackAndReadsItBack) {
  TempDir dir;
  Simulator sim;
  writeText(dir.file("plan.csv"), "# forty metres\n" + kHeader +
                                      "1,7050.00,LSB,wide,net\n"
                                      "2,7100.00,LSB,wide,\"QRP, evening\"\n"
                                      "13,9410.50,USB,wide,\n"
                                      "52,29600.00,CW,wide,\n");
  Frgcat load({"--load-memory", dir.file("plan.csv")}, sim.port());
  ASSERT_EQ(load.wait(), 0) << load.err();
  EXPECT_NE(load.err().find("frgcat: 4 channels loaded from " + dir.file("plan.csv") + " and read back as written\n"),
            std::string::npos)
      << load.err();
  // A running count and not a channel number: this plan has no channel 4.
  EXPECT_NE(load.err().find("channel 1 of 4, "), std::string::npos);
  EXPECT_NE(load.err().find("channel 4 of 4, "), std::string::npos);
  // The last byte is the command: 0A sets the frequency, 0C the mode, 03 stores the VFO in a
  // channel, 10 asks for the status. A frequency is sent in tens of Hz as decimal digit pairs,
  // lowest pair first: 9410.50 kHz is 941050, so 50 10 94 00. Channel numbers are plain binary:
  // channel 52 is 34 and channel 13 is 0D.
  EXPECT_EQ(sim.frames(), (std::vector<std::string>{
                              "00 00 00 00 10",
                              // grouped by mode, USB (the VFO's) last, one mode frame a group
                              "00 50 70 00 0A",
                              "00 00 00 00 0C",
                              "00 00 00 01 03",
                              "00 00 71 00 0A",
                              "00 00 00 02 03",
                              "00 00 96 02 0A",
                              "00 00 00 02 0C",
                              "00 00 00 34 03",
                              "50 10 94 00 0A",
                              "00 00 00 01 0C",
                              "00 00 00 0D 03",
                              "00 00 42 01 0A",  // the VFO back; USB already
                              "00 00 00 00 10",
                          }));
  // The state lists channels by number, although 52 was stored before 13. The last figure is the
  // mode: 0 LSB, 1 USB, 2 CW.
  EXPECT_EQ(memoryState(sim), (std::vector<std::string>{"1 705000 0", "2 710000 0", "13 941050 1", "52 2960000 2"}));
  const auto state = sim.state();
  // 14200.00 kHz in USB, what the VFO held before the load. Each store passes through the VFO, so
  // without the closing 0A frame it would be left at 9410.50.
  EXPECT_EQ(state.at("vfo"), "1420000 1");
  EXPECT_EQ(state.at("operation"), "vfo");
  EXPECT_NE(load.trace().find("tx 00 00 00 34 03"), std::string::npos) << load.trace();
}

TEST(MemoryLoad, ABadRowSendsNothing) {
  TempDir dir;
  Simulator sim;
  struct Case {
    const char* row;
    const char* reason;
  };
  const Case cases[] = {
      {"53,7050.00,LSB,wide,", "channel 53 is not 1 to 52 or VFO"},
      {"5,31000.00,LSB,wide,", "frequency 31000.00 kHz is outside 50 to 30000 kHz"},
      {"5,7050.00,DSB,wide,", "mode \"DSB\" is not LSB, USB, CW, AM or FM"},
      {"5,7050.00,LSB", "3 fields, not the 5 of channel,frequency_khz,mode,filter,name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string plan = dir.file("plan.csv");
    writeText(plan, kHeader + "1,7050.00,LSB,wide,\n" + c.row + "\n2,7100.00,LSB,wide,\n");
    Frgcat load({"--load-memory", plan}, sim.port());
    EXPECT_EQ(load.wait(), 1);
    EXPECT_EQ(load.err(), "frgcat: " + plan + ":3: " + c.reason + "\nfrgcat: " + plan + ": 1 bad row, nothing sent\n");
  }
  Frgcat missing({"--load-memory", dir.file("none.csv")}, sim.port());
  EXPECT_EQ(missing.wait(), 1);
  EXPECT_EQ(missing.err(), "frgcat: cannot read " + dir.file("none.csv") + ": No such file or directory\n");
  // One receiver serves all the cases, so this covers each of them and the missing file: not even
  // a status request went out.
  EXPECT_TRUE(sim.frames().empty()) << sim.log();
}

TEST(MemoryLoad, ADryRunPrintsTheFramesAndOpensNoPort) {
  TempDir dir;
  writeText(dir.file("plan.csv"), kHeader + "3,7050.00,CW,narrow,\nVFO,14200,USB,wide,\n");
  // The port does not exist, so a dry run that tried to open it could not end with 0.
  Frgcat dry({"--load-memory", dir.file("plan.csv"), "--dry-run"}, dir.file("no-such-port"));
  ASSERT_EQ(dry.wait(), 0) << dry.err();
  EXPECT_EQ(dry.out(), "# The frames a load of " + dir.file("plan.csv") +
                           " would send; nothing is sent now.\n"
                           "00 00 00 00 10     status request\n"
                           "# Only when the receiver is in memory operation:\n"
                           "00 00 00 00 05     VFO operation\n"
                           "# line 2: channel 3\n"
                           "00 50 70 00 0A     set frequency 7050.00 kHz\n"
                           "00 00 00 03 0C     mode 3 (CW narrow)\n"
                           "00 00 00 03 03     VFO to channel 3\n"
                           "# The VFO as the VFO row has it:\n"
                           "00 00 42 01 0A     set frequency 14200.00 kHz\n"
                           "00 00 00 01 0C     mode 1 (USB)\n"
                           "# Only when the receiver was in memory operation: recall the channel it was on (02).\n"
                           "00 00 00 00 10     status request, to compare every channel written\n");
  EXPECT_EQ(dry.err(), "");
}

// Rows 1 to count, their modes taking turns.
std::string turnsPlan(int count, const std::vector<std::string>& settings) {
  std::string plan = kHeader;
  // Channel 1 takes settings[1], not settings[0]: with {"USB,wide", "LSB,wide"} the odd channels
  // are LSB and the even ones USB. The list must not be empty, or the remainder would divide by
  // zero. Frequencies differ from row to row, channel 3 having 7003.00, so a channel stored with
  // another's frequency shows.
  for (int channel = 1; channel <= count; ++channel)
    plan += std::to_string(channel) + "," + std::to_string(7000 + channel) + ".00," +
            settings[static_cast<std::size_t>(channel) % settings.size()] + ",\n";
  return plan;
}

// "1-4, 7": the channels as frgcat names them.
std::string channelList(const std::vector<int>& channels) {
  std::string text;
  // Each pass takes one run of consecutive numbers. For 1, 2, 3, 4, 7 the first pass moves last to
  // the 4 and writes "1-4", the second writes "7". The channels must be in ascending order; an
  // empty list gives an empty text.
  for (std::size_t i = 0; i < channels.size();) {
    std::size_t last = i;
    while (last + 1 < channels.size() && channels[last + 1] == channels[last] + 1) ++last;
    text += (text.empty() ? "" : ", ") + std::to_string(channels[i]);
    if (last > i) text += "-" + std::to_string(channels[last]);
    i = last + 1;
  }
  return text;
}

std::vector<int> channelsHeld(const Simulator& sim) {
  std::vector<int> channels;
  // stoi stops at the first blank, so "13 941050 1" gives 13.
  for (const std::string& line : memoryState(sim)) channels.push_back(std::stoi(line));
  return channels;
}

TEST(MemoryLoad, AReceiverThatGoesSilentHalfWayNamesTheChannelsWritten) {
  TempDir dir;
  writeText(dir.file("plan.csv"), turnsPlan(8, {"USB,wide", "LSB,wide"}));
  // The status request, then channels 1, 3, 5 and 7 in LSB (three frames for
  // the first, two for the others): the 10th frame is the store of channel 7,
  // the last one the receiver acts on.
  Simulator sim({"--hangup-after", "10"});
  Frgcat load({"--load-memory", dir.file("plan.csv")}, sim.port());
  EXPECT_EQ(load.wait(), 1);
  EXPECT_NE(load.err().find("frgcat: error 57 Device I/O error"), std::string::npos) << load.err();
  // Channel 7 counts as written because its store was the last frame acted on. The USB channels,
  // sent after the LSB ones, are missing, and with the line gone the VFO cannot be restored.
  EXPECT_NE(load.err().find("frgcat: channels written: 1, 3, 5, 7; the VFO is not put back\n"), std::string::npos)
      << load.err();
  // 7001.00 kHz is 700100 in tens of Hz. The state file is still read after the hangup.
  EXPECT_EQ(memoryState(sim), (std::vector<std::string>{"1 700100 0", "3 700300 0", "5 700500 0", "7 700700 0"}));
}

TEST(MemoryLoad, CtrlCStopsBetweenChannelsAndPutsTheVfoBack) {
  TempDir dir;
  // Seven settings: the quiet after each group's mode frame leaves time to stop.
  writeText(dir.file("plan.csv"),
            turnsPlan(52, {"LSB,wide", "USB,wide", "CW,wide", "CW,narrow", "AM,wide", "AM,narrow", "FM,wide"}));
  // No row of the plan has 9500 kHz, so the frame that puts the VFO back cannot be taken for one
  // that loads a channel.
  Simulator sim({"--frequency", "9500"});
  Frgcat load({"--load-memory", dir.file("plan.csv")}, sim.port());
  // Progress is read from standard error while the load still runs. Waiting for the third channel
  // makes sure that there is something to name as written, with most of the plan still to come.
  ASSERT_TRUE(waitUntil([&] { return load.err().find("frgcat: channel 3 of 52") != std::string::npos; }, 10000))
      << load.err();
  ASSERT_EQ(::kill(load.pid(), SIGINT), 0);
  EXPECT_EQ(load.wait(), 128 + SIGINT) << load.err();
  // The expected list comes from the receiver's state, so the message is tested against what was
  // really stored. The number of channels varies with timing; only its bounds are fixed.
  const std::vector<int> held = channelsHeld(sim);
  EXPECT_GE(held.size(), 3u);
  EXPECT_LT(held.size(), 52u);
  EXPECT_NE(load.err().find("frgcat: stopped; channels written: " + channelList(held) + "; the VFO is put back\n"),
            std::string::npos)
      << load.err();
  const auto state = sim.state();
  EXPECT_EQ(state.at("vfo"), "950000 1");
  EXPECT_EQ(state.at("frequency"), "950000");
  EXPECT_EQ(state.at("operation"), "vfo");
  // Whole channels only: after the last store, the VFO's frequency (and mode), then the read-back.
  std::vector<std::string> frames = sim.frames();
  // The frames are taken off from the end, three at most before the last look, so there must be
  // enough of them.
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.back(), "00 00 00 00 10");
  frames.pop_back();
  // Sent only when the load stopped in another mode; a stop in the USB group needs no mode frame.
  if (frames.back() == "00 00 00 01 0C") frames.pop_back();
  // 9500.00 kHz is 950000 in tens of Hz, lowest pair first.
  EXPECT_EQ(frames.back(), "00 00 95 00 0A");
  frames.pop_back();
  // Four bytes of three characters each come before the command, so position 12 is the command
  // byte; 03 is a store. A 0A or 0C here would mean a channel begun and not finished.
  EXPECT_EQ(frames.back().substr(12), "03");
}

// Whether the process holds path open (a read waiting on it).
bool holdsOpen(pid_t pid, const std::string& path) {
  // /proc shows each descriptor as a link to what it has open. The path must be spelt as the
  // kernel gives it, absolute and without symlinks, for the comparison to match.
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : filesIn(folder)) {
    char target[4096];
    const ssize_t n = readlink((folder + "/" + fd).c_str(), target, sizeof target);
    // readlink adds no terminating zero, so the length comes from n. It is -1 when the descriptor
    // was closed after the folder was listed.
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path) return true;
  }
  return false;
}

TEST(MemoryLoad, AFileThatIsNoChannelFileIsReadWithinBoundsAndAStopEndsTheRead) {
  struct Case {
    const char* name;
    std::string path;  // the file to load; "fifo": a FIFO whose writer never writes nor closes
    std::string input = "/dev/null";
    int signal = 0;  // sent once the read waits
    int status;
    std::string err;  // exactly; empty: anything
  };
  TempDir dir;
  writeText(dir.file("plan.csv"), kHeader + "5,7050.00,LSB,wide,\n");
  // /dev/zero never ends, so its case finishes only because the read gives up beyond 1 MiB. The
  // signal cases leave err empty and are judged by their status, 128 plus the signal's number.
  const Case cases[] = {
      {"over 1 MiB", "/dev/zero", "/dev/null", 0, 2, "frgcat: /dev/zero: larger than 1 MiB: not a channel file\n"},
      {"standard input as -", "-", dir.file("plan.csv"), 0, 0, ""},
      {"a FIFO, SIGTERM", "fifo", "/dev/null", SIGTERM, 128 + SIGTERM, ""},
      {"a FIFO, SIGINT", "fifo", "/dev/null", SIGINT, 128 + SIGINT, ""},
      {"a FIFO, SIGHUP", "fifo", "/dev/null", SIGHUP, 128 + SIGHUP, ""},
      {"a FIFO, SIGQUIT", "fifo", "/dev/null", SIGQUIT, 128 + SIGQUIT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Simulator sim;
    std::string path = c.path;
    int writer = -1;
    if (path == "fifo") {
      path = dir.file("fifo");
      ::unlink(path.c_str());
      // mkfifo fails on a name that exists, so the FIFO of the case before is unlinked first.
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      // On Linux, opening a FIFO for reading and writing does not wait for another party. While
      // this descriptor is open, frgcat's open succeeds and its read blocks; with no writer left
      // it would see the end of the file instead.
      writer = ::open(path.c_str(), O_RDWR);  // a writer that stays
    }
    Streams streams;
    streams.input = c.input;
    Frgcat load({"--load-memory", path}, sim.port(), {}, streams);
    if (c.signal != 0) {
      // A signal sent earlier could strike while the program is still starting, and the blocked
      // read would go untested.
      ASSERT_TRUE(waitUntil([&] { return holdsOpen(load.pid(), path); }, 5000));
      ::usleep(100 * 1000);  // well into the wait
      const auto sent = std::chrono::steady_clock::now();
      ASSERT_EQ(::kill(load.pid(), c.signal), 0);
      EXPECT_EQ(load.wait(1000), c.status) << load.err();
      EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1000));
      // The file is read before anything is sent, so a stop during the read leaves the receiver
      // untouched.
      EXPECT_TRUE(sim.frames().empty()) << sim.log();
    } else {
      EXPECT_EQ(load.wait(), c.status) << load.err();
    }
    if (!c.err.empty()) {
      EXPECT_EQ(load.err(), c.err);
    }
    if (c.status == 0) {
      // Only the case with "-" ends with 0: its plan came in on standard input, and the message
      // says so in place of a file name.
      EXPECT_NE(load.err().find("1 channel loaded from standard input"), std::string::npos) << load.err();
      EXPECT_EQ(memoryState(sim), std::vector<std::string>{"5 705000 0"});
    } else {
      EXPECT_TRUE(sim.frames().empty()) << sim.log();
    }
    if (writer >= 0) ::close(writer);
  }
}

TEST(MemoryForms, ClosedStandardDescriptorsAreNeverThePort) {
  TempDir dir;
  writeText(dir.file("plan.csv"), kHeader + "5,7050.00,LSB,wide,\n");
  // open() hands out the lowest free number. With 0, 1 or 2 closed, the port could get that
  // number, and text meant for the operator would then go down the line to the receiver.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(fd);
    Simulator sim;
    Streams streams;
    streams.closed = {fd};
    streams.traced = false;
    Frgcat load({"--load-memory", dir.file("plan.csv")}, sim.port(), {}, streams);
    EXPECT_EQ(load.wait(), 0) << load.err();
    EXPECT_EQ(memoryState(sim), std::vector<std::string>{"5 705000 0"});
    // With standard error closed there is no message to look for; the receiver's state alone shows
    // that the load worked.
    if (fd != STDERR_FILENO) {
      EXPECT_NE(load.err().find("1 channel loaded"), std::string::npos) << load.err();
    }
  }
}

// A save into a folder that is not there, or onto a folder: exit 2 before
// the status request.
TEST(MemorySave, ATargetThatCannotBeWrittenIsSaidBeforeAnyFrame) {
  TempDir dir;
  Simulator sim;
  ::mkdir(dir.file("folder").c_str(), 0755);
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("missing/plan.csv"), "No such file or directory"},
      {dir.file("folder"), "Is a directory"},
  };
  for (const auto& [target, why] : cases) {
    SCOPED_TRACE(target);
    Frgcat save({"--save-memory", target}, sim.port());
    // Status 2 marks a target refused beforehand; failures met while talking to the receiver end
    // with 1.
    EXPECT_EQ(save.wait(), 2) << save.err();
    EXPECT_EQ(save.err(), "frgcat: cannot write " + target + ": " + why + "; nothing sent\n");
  }
  EXPECT_TRUE(sim.frames().empty()) << sim.log();
}

// Standard output closed: a save to it by any of its names is refused,
// not written into the /dev/null that stands in for it.
TEST(MemoryForms, ASaveToAClosedStandardOutputIsRefused) {
  // On Linux the two /dev names lead to whatever holds descriptor 1, just as "-" means it, so all
  // three must be recognised.
  for (const char* name : {"-", "/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    Simulator sim;
    Streams streams;
    streams.closed = {STDOUT_FILENO};
    Frgcat save({"--save-memory", name}, sim.port(), {}, streams);
    EXPECT_EQ(save.wait(), 1) << save.err();
    EXPECT_NE(save.err().find("frgcat: standard output is closed\n"), std::string::npos) << save.err();
  }
}

TEST(MemoryForms, StandardOutputThatCannotBeWrittenIsSaid) {
  TempDir dir;
  writeText(dir.file("plan.csv"), kHeader + "5,7050.00,LSB,wide,\n");
  Simulator sim;
  Streams full;
  // Every write to /dev/full fails with "No space left on device", which stands for a full disk
  // without filling one.
  full.output = "/dev/full";
  const std::vector<std::vector<std::string>> forms{
      {"--list-memory"}, {"--load-memory", dir.file("plan.csv"), "--dry-run"}, {"--save-memory", "-"}};
  for (const std::vector<std::string>& words : forms) {
    SCOPED_TRACE(words.front());
    Frgcat run(words, sim.port(), {}, full);
    EXPECT_EQ(run.wait(), 1);
    // The whole of standard error is compared: one line and nothing before it, whichever form was
    // writing.
    EXPECT_EQ(run.err(), "frgcat: standard output: No space left on device\n");
  }
}

TEST(MemoryLoad, TheVfoAsItWasIsSaidBeforeTheFirstFrame) {
  TempDir dir;
  writeText(dir.file("plan.csv"), kHeader + "5,7050.00,LSB,wide,\n");
  Simulator sim({"--frequency", "9500"});
  Frgcat load({"--load-memory", dir.file("plan.csv")}, sim.port());
  ASSERT_EQ(load.wait(), 0) << load.err();
  const std::string row = "VFO,9500.00,USB,wide,the VFO before the load\n";
  // rfind from position 0 matches only at the very start, so the row comes before any progress
  // line. A load that breaks off later has then already told the operator how to restore the VFO.
  EXPECT_EQ(load.err().rfind(row, 0), 0u) << load.err();
  // The row as it stands loads back.
  writeText(dir.file("back.csv"), kHeader + row);
  // A dry run is enough here: it reads the file by the same rules and ends with 0 only when the
  // row is accepted.
  Frgcat back({"--load-memory", dir.file("back.csv"), "--dry-run"}, sim.port());
  EXPECT_EQ(back.wait(), 0) << back.err();
}

TEST(MemoryLoad, FramesGoBareOnTheLine) {
  TempDir dir;
  writeText(dir.file("plan.csv"), kHeader + "5,7050.00,LSB,wide,\n6,7100.00,CW,wide,\n");
  Simulator sim;
  Frgcat load({"--load-memory", dir.file("plan.csv")}, sim.port());
  ASSERT_EQ(load.wait(), 0) << load.err();
  // The plan keeps clear of channel 13, whose number is itself 0D in a frame. Frequencies cannot
  // bring one in, since their bytes are pairs of decimal digits.
  EXPECT_EQ(load.trace().find(" 0D"), std::string::npos) << load.trace();
  // Shows that the trace does hold the frames; in an empty one the search for 0D would find
  // nothing either.
  EXPECT_NE(load.trace().find("tx 00 00 00 02 0C"), std::string::npos) << load.trace();
}

TEST(MemoryForms, AReceiverFailureIsReportedWithTheProgramsErrorNumbers) {
  TempDir dir;
  const std::string missing = dir.file("no-such-port");
  Frgcat list({"--list-memory"}, missing);
  EXPECT_EQ(list.wait(), 1);
  // Only the start is fixed here; the path and the advice that follow are looked for separately.
  EXPECT_EQ(list.err().rfind("frgcat: error 68 Device unavailable: ", 0), 0u) << list.err();
  EXPECT_NE(list.err().find("no-such-port: No such file or directory. Set FRGCAT_PORT to your serial port"),
            std::string::npos)
      << list.err();
  EXPECT_NE(list.trace().find("error 68 Device unavailable"), std::string::npos) << list.trace();

  writeText(dir.file("plan.csv"), kHeader + "1,7050,LSB,wide,\n");
  Frgcat load({"--load-memory", dir.file("plan.csv")}, missing);
  EXPECT_EQ(load.wait(), 1);
  // The leading newline makes this a line of its own after the error.
  EXPECT_NE(load.err().find("\nfrgcat: nothing written\n"), std::string::npos) << load.err();

  // A receiver that does not answer: the old file stays as it was, and no
  // temporary file is left beside it.
  Simulator silent({"--silent"});
  const std::string saved = dir.file("saved.csv");
  writeText(saved, "the old plan\n");
  Frgcat save({"--save-memory", saved}, silent.port());
  EXPECT_EQ(save.wait(), 1);
  // The silent receiver takes the request and never answers, so the save fails after its target
  // was found writable.
  EXPECT_EQ(save.err().rfind("frgcat: error 24 Device timeout", 0), 0u) << save.err();
  EXPECT_EQ(readFile(saved), "the old plan\n");
  Frgcat none({"--save-memory", dir.file("never.csv")}, silent.port());
  EXPECT_EQ(none.wait(), 1);
  // Comparing the complete set of names catches a leftover temporary file whatever it is called,
  // and an empty never.csv as well.
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"plan.csv", "saved.csv"}));
}

// A status block whose frequency the receiver cannot hold, read twice: the
// forms end with the error and write nothing of it.
TEST(MemoryForms, AReadingTheReceiverCannotHoldIsNeverWritten) {
  TempDir dir;
  // In tens of Hz, so 108558450 Hz in the message, above the 30000 kHz that a channel may have.
  Simulator odd({"--block-frequency", "10855845"});
  const std::string saved = dir.file("saved.csv");
  writeText(saved, "the old plan\n");
  Frgcat save({"--save-memory", saved}, odd.port());
  EXPECT_EQ(save.wait(), 1);
  EXPECT_EQ(save.err().rfind("frgcat: error 57 Device I/O error: the receiver read twice as what it cannot hold: "
                             "frequency 108558450 Hz",
                             0),
            0u)
      << save.err();
  EXPECT_EQ(readFile(saved), "the old plan\n");
  Frgcat list({"--list-memory"}, odd.port());
  EXPECT_EQ(list.wait(), 1);
  // No part of the table may appear: the reading is judged before the first line is printed.
  EXPECT_EQ(list.out(), "");
  const std::vector<std::string> frames = odd.frames();
  // Two runs, each reading the block twice, make 4.
  EXPECT_EQ(std::count(frames.begin(), frames.end(), "00 00 00 00 10"), 4) << odd.log();  // each read once more
}

TEST(MemoryForms, AStopSignalEndsThemAtOnce) {
  TempDir dir;
  {
    Simulator sim({"--silent"});
    Frgcat list({"--list-memory"}, sim.port());
    // Once the request has arrived, the program is waiting for a block that will not come, and
    // that wait is what the signal must cut short.
    ASSERT_TRUE(waitUntil([&] { return !sim.frames().empty(); }, 5000));
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(list.pid(), SIGTERM), 0);
    EXPECT_EQ(list.wait(1000), 128 + SIGTERM);  // well inside the 2 s the read would wait
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1000));
    EXPECT_EQ(list.out(), "");
  }
  writeText(dir.file("plan.csv"), turnsPlan(52, {"LSB,wide", "USB,wide", "CW,wide"}));
  Simulator sim;
  Frgcat load({"--load-memory", dir.file("plan.csv")}, sim.port());
  ASSERT_TRUE(waitUntil([&] { return load.err().find("channel 3 of 52") != std::string::npos; }, 10000)) << load.err();
  ASSERT_EQ(::kill(load.pid(), SIGTERM), 0);
  // SIGTERM gives up the VFO for speed of exit, unlike SIGINT, after which the load puts it back
  // and reads the channels again. The list of channels is not compared here, only that there is
  // one.
  EXPECT_EQ(load.wait(1000), 128 + SIGTERM);
  EXPECT_NE(load.err().find("frgcat: stopped; channels written: "), std::string::npos) << load.err();
  EXPECT_NE(load.err().find("; the VFO is not put back\n"), std::string::npos) << load.err();
}

TEST(MemoryForms, ATraceThatCannotBeWrittenIsSaidAtTheEnd) {
  Simulator sim;
  Frgcat list({"--list-memory"}, sim.port(), "/dev/full");
  // The listing itself worked, so a lost trace is reported without changing the status.
  ASSERT_EQ(list.wait(), 0) << list.err();
  EXPECT_NE(list.out().find("    VFO "), std::string::npos) << list.out();
  EXPECT_NE(list.err().find("frgcat: trace /dev/full: "), std::string::npos) << list.err();
  // Searched for in two parts, because what stands between them is left open.
  EXPECT_NE(list.err().find(" not written (No space left on device)"), std::string::npos) << list.err();
}

TEST(MemoryForms, ABadCommandLineExitsTwo) {
  const std::string cases[] = {"--load-memory", "--dry-run", "--list-memory --save-memory x",
                               "--save-memory=", "--list-memory extra"};
  for (const std::string& words : cases) {
    SCOPED_TRACE(words);
    std::vector<std::string> split;
    std::size_t at = 0;
    // Splits at single blanks. For the last word find() gives npos, min() turns that into the
    // size, and at becomes size + 1, which ends the loop.
    while (at <= words.size()) {
      const std::size_t end = std::min(words.find(' ', at), words.size());
      split.push_back(words.substr(at, end - at));
      at = end + 1;
    }
    // The port does not exist either; status 2 instead of 1 shows that the command line is judged
    // before the port is tried.
    Frgcat run(split, "/nonexistent");
    EXPECT_EQ(run.wait(), 2);
    EXPECT_EQ(run.err().rfind("frgcat: ", 0), 0u);
  }
}

// Two pseudo-terminals joined by socat, as two serial adapters and a
// null-modem cable join two ports: frgcat on one end, the receiver on the other.
class JoinedPtys {
 public:
  JoinedPtys() {
    // Raw and without echo, so bytes pass unchanged and none come back to their sender. Each link
    // option makes a symlink at a fixed path, as the /dev/pts numbers are not known beforehand.
    std::vector<std::string> argv{"socat", "pty,raw,echo=0,link=" + a(), "pty,raw,echo=0,link=" + b()};
    std::vector<char*> args;
    // posix_spawnp wants writable pointers and a null at the end. They point into argv's strings,
    // which must stay unchanged until the call returns.
    for (std::string& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The result is an error number, with pid_ left undefined on failure, hence the reset to -1.
    if (posix_spawnp(&pid_, "socat", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    struct stat info {};
    // socat needs a moment to make the pair; both symlinks present means that both ends can be
    // opened.
    ready_ =
        pid_ > 0 && waitUntil([&] { return stat(a().c_str(), &info) == 0 && stat(b().c_str(), &info) == 0; }, 5000);
  }
  ~JoinedPtys() {
    // Never signal without a child: kill() with -1 would go to every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Reaps socat, so no zombie stays and both ends are closed before the folder is removed.
    waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }
  std::string a() const { return dir_.file("a"); }
  std::string b() const { return dir_.file("b"); }

 private:
  // First member, so a() and b() already work in the constructor, and the folder goes only after
  // the destructor has ended socat.
  TempDir dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

bool haveSocat() { return runCommand("command -v socat >/dev/null 2>&1").status == 0; }

// The settings of a terminal device, through a descriptor of the test's own.
termios settingsOf(const std::string& path) {
  termios settings{};
  // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK keeps
  // open from waiting for a carrier. When it fails, the settings stay all zero and the caller's
  // check of the speed notices.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    tcgetattr(fd, &settings);
    ::close(fd);
  }
  return settings;
}

void setSettings(const std::string& path, const termios& settings) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
  ::close(fd);
}

TEST(MemoryFormsOnADevice, TheReceiverOnOneEndOfAPtyPairAnswersFrgcatOnTheOtherAndGivesItsSettingsBack) {
  if (!haveSocat()) GTEST_SKIP() << "socat is not installed (Debian package socat)";
  JoinedPtys pair;
  ASSERT_TRUE(pair.ready()) << "socat made no pty pair";
  // The receiver's end as a terminal left it: 9600 bit/s, 7E1, cooked.
  termios found = settingsOf(pair.b());
  // CSIZE is a mask of several bits, so it is cleared before CS7 is set; otherwise bits of the old
  // size could remain.
  found.c_cflag = (found.c_cflag & ~static_cast<tcflag_t>(CSIZE | CSTOPB)) | CS7 | PARENB;
  found.c_lflag |= ICANON | ECHO;
  found.c_oflag |= OPOST;
  cfsetispeed(&found, B9600);
  cfsetospeed(&found, B9600);
  setSettings(pair.b(), found);
  found = settingsOf(pair.b());  // a pty keeps no parity bit: what it really holds
  ASSERT_EQ(cfgetospeed(&found), B9600);

  TempDir dir;
  writeText(dir.file("kept.csv"), kKeptPlan);
  {
    // Lives only to the end of this block: stopping it makes it give the device back, which the
    // comparisons after the block depend on.
    Simulator sim({"--device", pair.b(), "--memory", dir.file("kept.csv")});
    Frgcat save({"--save-memory", "-"}, pair.a());
    ASSERT_EQ(save.wait(), 0) << save.err();
    EXPECT_EQ(save.out(), kSavedPlan);
    // Read while the receiver is running: it must have changed the speed to 4800 with 8 data bits,
    // two stop bits, no parity and no line editing, whatever it found.
    const termios held = settingsOf(pair.b());
    EXPECT_EQ(cfgetospeed(&held), B4800);
    EXPECT_EQ(held.c_cflag & (CSIZE | CSTOPB | PARENB), static_cast<tcflag_t>(CS8 | CSTOPB));
    EXPECT_EQ(held.c_lflag & (ICANON | ECHO), 0u);

    // A second receiver on the same device must be turned away while the first holds it.
    const CommandRun second = runCommand(simBinary() + " --device '" + pair.b() + "' 2>&1");
    EXPECT_EQ(WEXITSTATUS(second.status), 1);
    EXPECT_EQ(second.output, "frgcat-sim: " + pair.b() + ": held by another program\n");
  }
  // Compared with found as it was read back from the device, not as it was requested, since the
  // pty drops some of what it is given.
  const termios after = settingsOf(pair.b());
  EXPECT_EQ(cfgetospeed(&after), B9600);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);

  // Written through the pair into a receiver that starts empty, the plan reads back.
  Simulator empty({"--device", pair.b()});
  Frgcat load({"--load-memory", dir.file("kept.csv")}, pair.a());
  ASSERT_EQ(load.wait(), 0) << load.err();
  Frgcat list({"--list-memory"}, pair.a());
  ASSERT_EQ(list.wait(), 0) << list.err();
  EXPECT_NE(list.out().find("     12          9410.00  AM    narrow\n"), std::string::npos) << list.out();
  // kKeptPlan has nine rows, but the VFO row is no channel, which leaves 8.
  EXPECT_EQ(memoryState(empty).size(), 8u);
}

}  // namespace
}  // namespace frgcat::e2e
