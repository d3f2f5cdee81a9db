// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/ChannelLoader.h"
#include "receiver/ReceiverLine.h"
#include "support/SimulatedReceiverDevice.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::SimulatedReceiverDevice;

// Runs the channel loader against a simulated receiver and compares the frames that reach the
// device. A run reads the status, stores each channel by tuning the VFO and copying it, restores
// the VFO and reads the status again to compare. The tests cut that path short at different
// points: a stop, a lost device, a refused store or a locked dial. They then check what was sent,
// what the loader counts as written and what the outcome says.
const std::string kStatus = "00 00 00 00 10";

// A problem in the test's own plan is reported here, so that a typing error in it is not mistaken
// for a loader failure.
std::vector<ChannelRow> rowsOf(const std::string& body) {
  const ChannelFile file = parseChannelFile("channel,frequency_khz,mode,filter,name\n" + body);
  EXPECT_TRUE(file.problems.empty());
  return file.rows;
}

// Three channels, two of them in the same mode.
const char* const kPlan =
    "1,7050.00,LSB,wide,\n"
    "2,7100.00,LSB,wide,forty\n"
    "13,9410.50,AM,narrow,\"BBC, evening\"\n";

// The order of the members matters: they are built from top to bottom, and each takes references
// to those above it. The device needs the clock, the link needs device, clock and trace, and the
// receiver needs the link.
struct LoaderTest : ::testing::Test {
  FakeClock clock;
  SimulatedReceiverDevice device{clock};
  Trace trace;
  CatLink link{device, clock, trace, line::kLineSettings};
  Receiver receiver{link};

  // Checks that the run opened with a status request, then drops it, so the tests list only what
  // followed. With no frames at all, at(0) throws instead of reading past the end.
  std::vector<std::string> framesAfterFirstStatus() const {
    std::vector<std::string> frames = device.frames();
    EXPECT_EQ(frames.at(0), kStatus);
    frames.erase(frames.begin());
    return frames;
  }
};

TEST_F(LoaderTest, StoresEachChannelThenPutsTheVfoBackAndReadsBack) {
  ChannelLoader loader(receiver, rowsOf(kPlan));
  const LoadOutcome outcome = loader.run();
  EXPECT_EQ(outcome.result, LoadOutcome::Result::Loaded);
  // Frequencies go out as packed decimal digits, lowest pair first: 705000 is 00 70 50 00 in
  // pairs, sent as 00 50 70 00. Channel numbers are plain binary, so 13 is 0D. Channel 2 needs no
  // mode frame since channel 1 left the VFO in LSB.
  EXPECT_EQ(framesAfterFirstStatus(), (std::vector<std::string>{
                                          "00 50 70 00 0A",
                                          "00 00 00 00 0C",
                                          "00 00 00 01 03",  // 1
                                          "00 00 71 00 0A",
                                          "00 00 00 02 03",  // 2: LSB already
                                          "50 10 94 00 0A",
                                          "00 00 00 05 0C",
                                          "00 00 00 0D 03",  // 13
                                          "00 00 42 01 0A",
                                          "00 00 00 01 0C",  // the VFO back, USB
                                          kStatus,
                                      }));
  EXPECT_EQ(loader.written(), (std::vector<int>{1, 2, 13}));
  // The simulator's own state is checked as well as the frames, since storing goes through the VFO
  // and would otherwise leave it on channel 13's frequency.
  EXPECT_EQ(device.state.memory(13)->frequency, 941050u);
  EXPECT_EQ(device.state.vfo().frequency, 1420000u);
  EXPECT_EQ(device.state.vfo().mode, 1);
  EXPECT_FALSE(link.isOpen());
}

// The bytes on the port as they stand, the line end after each status read
// and mode frame included.
TEST_F(LoaderTest, TheFramesGoOutByteForByteWithTheirLineEnds) {
  ChannelLoader loader(receiver, rowsOf(kPlan));
  loader.run();
  // The 0x0D in the frame that stores channel 13 is the channel number, not a line end; that frame
  // has five bytes, while status and mode frames have a sixth.
  const std::vector<std::uint8_t> onTheLine = {
      0x00, 0x00, 0x00, 0x00, 0x10, 0x0D,  // the status read before
      0x00, 0x50, 0x70, 0x00, 0x0A,        // 7050.00
      0x00, 0x00, 0x00, 0x00, 0x0C, 0x0D,  // LSB
      0x00, 0x00, 0x00, 0x01, 0x03,        // into 1
      0x00, 0x00, 0x71, 0x00, 0x0A,        // 7100.00
      0x00, 0x00, 0x00, 0x02, 0x03,        // into 2
      0x50, 0x10, 0x94, 0x00, 0x0A,        // 9410.50
      0x00, 0x00, 0x00, 0x05, 0x0C, 0x0D,  // AM narrow
      0x00, 0x00, 0x00, 0x0D, 0x03,        // into 13
      0x00, 0x00, 0x42, 0x01, 0x0A,        // the VFO back, 14200.00
      0x00, 0x00, 0x00, 0x01, 0x0C, 0x0D,  // USB
      0x00, 0x00, 0x00, 0x00, 0x10, 0x0D,  // the status read after
  };
  EXPECT_EQ(device.port().written(), onTheLine);
}

TEST_F(LoaderTest, FromMemoryOperationItTunesTheVfoAndRecallsTheChannelAfter) {
  // Channel 13 is both the one in use and the one rewritten, so the recall at the end brings up
  // the new contents.
  device.state.preset(13, {600000, 4});
  device.state.recall(13);
  ChannelLoader loader(receiver, rowsOf("13,9410.00,AM,wide,\nVFO,10000.00,AM,wide,\n"));
  EXPECT_EQ(loader.run().result, LoadOutcome::Result::Loaded);
  // Storing copies the VFO, so VFO operation has to be selected first. The file's VFO row replaces
  // the old VFO, and the recall comes after it, because tuning has to be finished before leaving
  // VFO operation.
  EXPECT_EQ(framesAfterFirstStatus(), (std::vector<std::string>{
                                          "00 00 00 00 05",  // VFO operation
                                          "00 10 94 00 0A",
                                          "00 00 00 04 0C",
                                          "00 00 00 0D 03",
                                          "00 00 00 01 0A",  // the file's VFO row, AM already
                                          "00 00 00 0D 02",  // back to memory operation
                                          kStatus,
                                      }));
  EXPECT_EQ(device.state.operation(), sim::Operation::Memory);
  EXPECT_EQ(device.state.vfo().frequency, 1000000u);
}

TEST_F(LoaderTest, AStopBetweenChannelsPutsTheVfoBackAndReadsBackWhatWasWritten) {
  ChannelLoader loader(receiver, rowsOf(kPlan));
  int asked = 0;
  loader.onStopAsked([&] { return ++asked == 2; });  // asked at the start, then before channel 2
  const LoadOutcome outcome = loader.run();
  EXPECT_EQ(outcome.result, LoadOutcome::Result::Interrupted);
  EXPECT_EQ(loader.written(), (std::vector<int>{1}));
  // Channel 1 left the VFO in LSB, so restoring it takes a USB mode frame as well as the
  // frequency.
  EXPECT_EQ(framesAfterFirstStatus(), (std::vector<std::string>{
                                          "00 50 70 00 0A",
                                          "00 00 00 00 0C",
                                          "00 00 00 01 03",
                                          "00 00 42 01 0A",
                                          "00 00 00 01 0C",
                                          kStatus,
                                      }));
  // Channels 2 and 13 were never sent, so they must not be reported as failing to read back.
  EXPECT_TRUE(outcome.notReadBack.empty());
  EXPECT_FALSE(link.isOpen());
}

TEST_F(LoaderTest, AStopBeforeTheFirstChannelSendsNothingMore) {
  ChannelLoader loader(receiver, rowsOf(kPlan));
  // With nothing tuned yet there is nothing to restore, so the closing frames and the second
  // status read are left out too.
  loader.onStopAsked([] { return true; });
  EXPECT_EQ(loader.run().result, LoadOutcome::Result::Interrupted);
  EXPECT_EQ(device.frames(), std::vector<std::string>{kStatus});
  EXPECT_TRUE(loader.written().empty());
}

TEST_F(LoaderTest, AReceiverThatGoesAwayLeavesTheChannelsWrittenSoFar) {
  // Counted out: one status request, three frames for channel 1 (frequency, mode, store) and one
  // frequency frame for channel 2, which is tuned but not stored.
  device.goneAfterFrames = 5;  // the status request, channel 1, and channel 2's frequency
  ChannelLoader loader(receiver, rowsOf(kPlan));
  try {
    loader.run();
    // Without this, a run that returned normally would pass the test.
    FAIL() << "no failure";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceIoError);
  }
  // No outcome is returned when run throws, so the list of written channels has to be kept in the
  // loader, where the caller can still ask for it.
  EXPECT_EQ(loader.written(), (std::vector<int>{1}));
}

TEST_F(LoaderTest, NamesTheChannelsWrittenThatDoNotReadBack) {
  device.refusesToStore = {2, 13};
  ChannelLoader loader(receiver, rowsOf(kPlan));
  const LoadOutcome outcome = loader.run();
  EXPECT_EQ(outcome.result, LoadOutcome::Result::NotReadBack);
  EXPECT_EQ(outcome.notReadBack, (std::vector<int>{2, 13}));
  // After a stop, of those written only.
  ChannelLoader stopped(receiver, rowsOf(kPlan));
  int asked = 0;
  // The third question comes before channel 13, so channels 1 and 2 have been sent by then.
  stopped.onStopAsked([&] { return ++asked == 3; });
  const LoadOutcome partial = stopped.run();
  // The stop decides the result even though a channel failed to read back; the failure is still
  // named in the list.
  EXPECT_EQ(partial.result, LoadOutcome::Result::Interrupted);
  EXPECT_EQ(partial.notReadBack, std::vector<int>{2});
}

TEST_F(LoaderTest, ALockedDialGetsNothingButTheStatusRequest) {
  // The lock is learned from the status read, so that one request can't be avoided.
  device.state.setLocked(true);
  ChannelLoader loader(receiver, rowsOf(kPlan));
  EXPECT_EQ(loader.run().result, LoadOutcome::Result::DialLocked);
  EXPECT_EQ(device.frames(), std::vector<std::string>{kStatus});
}

TEST_F(LoaderTest, ProgressCountsTheChannelsAndTheLineTimeLeft) {
  ChannelLoader loader(receiver, rowsOf(kPlan));
  std::vector<LoadProgress> seen;
  loader.onProgress([&](const LoadProgress& p) { seen.push_back(p); });
  loader.run();
  ASSERT_EQ(seen.size(), 3u);
  // A byte takes 11 bits at 4800 bit/s, about 2.3 ms, and a frame with a line end is followed by
  // 120 ms of quiet.
  constexpr double kByte = 11.0 / 4800, kQuiet = 0.120;
  const double closing = 5 * kByte + 6 * kByte + kQuiet, finalRead = 298 * kByte;
  // Channel 1 sends 5 + 6 + 5 = 16 bytes with its mode frame; channel 2 keeps the mode and sends
  // 10. Channel 13 changes the mode again, so it costs the same as channel 1.
  const double channel1 = 16 * kByte + kQuiet, channel2 = 10 * kByte, channel13 = channel1;
  // Progress is reported before a channel is sent, so the first figure still includes channel 1.
  const double left[] = {channel1 + channel2 + channel13, channel2 + channel13, channel13};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    // This is the position in the run, counted from 1, not the channel number: the last report
    // says 3, for channel 13.
    EXPECT_EQ(seen[i].channel, i + 1);
    EXPECT_EQ(seen[i].count, 3u);
    EXPECT_NEAR(seen[i].secondsLeft, left[i] + closing + finalRead, 1e-9);
  }
}

}  // namespace
}  // namespace frgcat
