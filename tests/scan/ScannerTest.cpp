// SPDX-License-Identifier: GPL-3.0-or-later
// The scans on the simulated receiver: the frames in order, the dwell on the
// fake clock, the rows, and the receiver put back as it was found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receiver/ReceiverLine.h"
#include "scan/Scanner.h"
#include "support/SimulatedReceiverDevice.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::SimulatedReceiverDevice;
using Strings = std::vector<std::string>;

// Frames are compared as hex text: four parameter bytes, then the opcode. A frequency travels as
// BCD in units of 10 Hz with its lowest digits first, so 590'500 (5905.00 kHz, digits 00 59 05 00)
// reads "00 05 59 00 0A".
const std::string kStatus = "00 00 00 00 10";
const std::string kMeter = "00 00 00 00 F7";
// Same opcode as the status request; only the fourth byte, 02, turns it into a request for the
// operating data. It is the last frame of a put-back that gets through.
const std::string kReadBack = "00 00 00 02 10";  // the operating data

// Frequencies and step are in units of 10 Hz, and both ends are swept: 590'000 to 591'000 by 500
// gives the three points 5900, 5905 and 5910 kHz. The mode, the dwell and the stop level keep
// their defaults unless a test sets them.
ScanCommand sweep(std::uint32_t from, std::uint32_t to, std::uint32_t step) {
  ScanCommand command;
  command.form = ScanCommand::Form::Sweep;
  command.from = from;
  command.to = to;
  command.step = step;
  return command;
}

ScanCommand memoryScan() {
  ScanCommand command;
  command.form = ScanCommand::Form::Memory;
  return command;
}

// Members are built in the order declared, and later ones take references to earlier ones: the
// device needs the clock, the link needs device, clock and trace, the receiver needs the link.
// Keep that order. googletest makes a fresh fixture for each test, so frames and receiver state do
// not carry over.
struct ScannerTest : ::testing::Test {
  FakeClock clock;
  SimulatedReceiverDevice device{clock};
  Trace trace;
  CatLink link{device, clock, trace, line::kLineSettings};
  Receiver receiver{link};

  ScannerTest() {
    // A station on 5905 kHz, heard 0.5 kHz either side; the band quiet elsewhere.
    device.stations = {{590'500, 100, 200}};
    // The level read wherever no station is heard. A sweep by 500 meets the station only at
    // 590'500, so its neighbours at 590'000 and 591'000 read 10.
    device.plainMeter = 10;
    // Each preset is a frequency and a mode code: 0 is LSB wide, 4 AM wide, 5 AM narrow. The gaps
    // at 2, 4 and 6 let the memory scans show that empty channels are passed over, and channel 7
    // lies on the station so that one channel reads 200.
    device.state.preset(1, {705'000, 0});
    device.state.preset(3, {941'000, 5});
    device.state.preset(5, {607'000, 4});
    device.state.preset(7, {590'500, 4});
  }

  // The frames after the opening status request.
  Strings framesAfterStatus() const {
    // This is a copy, so taking the first frame off leaves the device's own record whole. With no
    // frames at all, at(0) throws before the erase can run on an empty list. The check is an
    // EXPECT because googletest's ASSERT macros cannot be used in a function that returns a value.
    Strings frames = device.frames();
    EXPECT_EQ(frames.at(0), kStatus);
    frames.erase(frames.begin());
    return frames;
  }
};

TEST_F(ScannerTest, SweepsInTheModeAskedForThenPutsFrequencyAndModeBack) {
  ScanCommand command = sweep(590'000, 591'000, 500);
  command.mode = ModeSetting{Mode::Am, Filter::Wide};
  Scanner scanner(receiver, clock, command);
  const ScanOutcome outcome = scanner.run();
  EXPECT_EQ(outcome.result, ScanOutcome::Result::Done);
  // The mode goes out once, ahead of the first point, and each point is then a frequency and a
  // meter request. The put-back sends 14200 kHz and USB (code 01), and the read-back comes last so
  // that it sees the restored state.
  EXPECT_EQ(framesAfterStatus(), (Strings{"00 00 00 04 0C", "00 00 59 00 0A", kMeter, "00 05 59 00 0A", kMeter,
                                          "00 10 59 00 0A", kMeter, "00 00 42 01 0A", "00 00 00 01 0C", kReadBack}));
  // A row from a sweep has channel 0, no mode and no name; only the frequency and the meter level
  // vary.
  EXPECT_EQ(scanner.rows(),
            (std::vector<ScanRow>{{0, 590'000, {}, "", 10}, {0, 590'500, {}, "", 200}, {0, 591'000, {}, "", 10}}));
  EXPECT_EQ(outcome.putBack.done, (Strings{"frequency 14200.00 kHz", "mode USB"}));
  // The report tells what the scanner believes it restored; these lines check the simulated
  // receiver itself.
  EXPECT_EQ(device.state.vfo().frequency, 1'420'000u);
  EXPECT_EQ(device.state.vfo().mode, 1);
  EXPECT_FALSE(link.isOpen());
}

TEST_F(ScannerTest, FromMemoryOperationSweepsTheVfoInTheChannelsModeAndRecallsTheChannelAfter) {
  // The recall is made on the state directly, so it leaves no frame in the device's record and the
  // status request is still the first one.
  ASSERT_EQ(device.state.recall(3), sim::RecallResult::Recalled);  // AM narrow on 9410 kHz; the VFO on 14200 kHz USB
  // Equal ends give a sweep of one point, which keeps the expected frame list short.
  Scanner scanner(receiver, clock, sweep(590'000, 590'000, 500));
  const ScanOutcome outcome = scanner.run();
  // VFO operation comes first, then mode 05, because the VFO stands in USB while the channel is AM
  // narrow. On the way back the VFO's frequency and mode must be restored before channel 3 is
  // recalled: in memory operation, tuning would move the recalled copy and leave the VFO on the
  // swept frequency.
  EXPECT_EQ(framesAfterStatus(), (Strings{"00 00 00 00 05", "00 00 00 05 0C", "00 00 59 00 0A", kMeter,
                                          "00 00 42 01 0A", "00 00 00 01 0C", "00 00 00 03 02", kReadBack}));
  EXPECT_EQ(outcome.putBack.done, (Strings{"frequency 14200.00 kHz", "mode USB", "memory operation on channel 3"}));
  EXPECT_EQ(device.state.operation(), sim::Operation::Memory);
  EXPECT_EQ(device.state.channel(), 3);
}

TEST_F(ScannerTest, TheMeterIsReadTheDwellAfterTheFrequencyHasReachedTheReceiver) {
  // A dwell of 0 still has to wait until the frequency frame has crossed the line, which is what
  // the lower bound below holds.
  for (const int dwell : {0, 50, 2000}) {
    SCOPED_TRACE(dwell);
    // Each dwell gets its own device, link and receiver, so frame indexes start again at 0. The
    // clock is shared and keeps running, which does no harm as only differences between frame
    // times are used.
    SimulatedReceiverDevice quiet{clock};
    CatLink quietLink{quiet, clock, trace, line::kLineSettings};
    Receiver quietReceiver{quietLink};
    ScanCommand command = sweep(590'000, 590'500, 500);
    command.dwellMs = dwell;
    Scanner(quietReceiver, clock, command).run();
    const Strings& frames = quiet.frames();
    // An ASSERT, because the indexing below goes as far as frame 4 and must not run on a shorter
    // list.
    ASSERT_EQ(frames.size(), 7u);  // the status request, two points, the frequency put back, the read-back
    // Frames 1 and 3 set the two frequencies, and the meter request of each point follows directly
    // at 2 and 4.
    for (const std::size_t set : {1u, 3u}) {
      ASSERT_EQ(frames[set + 1], kMeter);
      const std::int64_t gap = quiet.frameTimes()[set + 1] - quiet.frameTimes()[set];
      // The gap is the time five bytes take on the line plus the dwell, with up to 2 ms of slack.
      // For a dwell of 50 it must lie between lineTimeMs(5) + 50 and lineTimeMs(5) + 52.
      EXPECT_GE(gap, line::lineTimeMs(5) + dwell);
      EXPECT_LE(gap, line::lineTimeMs(5) + dwell + 2);
    }
  }
}

TEST_F(ScannerTest, StopAtLevelStaysOnTheFirstPointThatReachesIt) {
  ScanCommand command = sweep(590'000, 591'000, 500);
  // The levels met are 10 and then 200, so 150 is first reached at the second point and the third
  // is not visited.
  command.stopAt = 150;
  Scanner scanner(receiver, clock, command);
  EXPECT_EQ(scanner.run().result, ScanOutcome::Result::StoppedAtLevel);
  // There is no put-back and no read-back here: this ending leaves the receiver tuned to what was
  // found, as the VFO check below confirms.
  EXPECT_EQ(framesAfterStatus(), (Strings{"00 00 59 00 0A", kMeter, "00 05 59 00 0A", kMeter}));
  EXPECT_EQ(scanner.rows().size(), 2u);
  EXPECT_EQ(device.state.vfo().frequency, 590'500u);
  EXPECT_FALSE(link.isOpen());
}

TEST_F(ScannerTest, AStopAskedKeepsTheRowsSoFarAndPutsTheReceiverBack) {
  Scanner scanner(receiver, clock, sweep(590'000, 600'000, 500));
  // The scanner is asked about its own rows, so the stop falls due as soon as the second of 21
  // points has been recorded. The lambda holds a reference, so the scanner must outlive the run.
  scanner.onStopAsked([&scanner] { return scanner.rows().size() == 2; });
  const ScanOutcome outcome = scanner.run();
  EXPECT_EQ(outcome.result, ScanOutcome::Result::Interrupted);
  EXPECT_EQ(scanner.rows().size(), 2u);
  // With no mode in the command, and the receiver already in VFO operation, the scan changes only
  // the frequency, so that is the only thing put back.
  EXPECT_EQ(framesAfterStatus(), (Strings{"00 00 59 00 0A", kMeter, "00 05 59 00 0A", kMeter, "00 00 42 01 0A",
                                          kReadBack}));  // USB all along
  EXPECT_EQ(device.state.vfo().frequency, 1'420'000u);
}

TEST_F(ScannerTest, AReceiverThatFallsSilentRaisesTheTimeoutAndIsPutBackUnseen) {
  device.silentAfterFrames = 4;  // the status request and two points
  ScanCommand command = sweep(590'000, 600'000, 500);
  command.mode = ModeSetting{Mode::Am, Filter::Wide};
  Scanner scanner(receiver, clock, command);
  // A plain EXPECT_THROW would not give access to the error number, hence the try block; FAIL
  // covers a run that returns normally.
  try {
    scanner.run();
    FAIL() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceTimeout);
  }
  // With the mode frame counted, the first four frames are status, mode, frequency and meter, so
  // the first point is complete. The second point's meter request gets no answer and adds no row.
  EXPECT_EQ(scanner.rows().size(), 1u);
  // When run() throws, it returns no outcome and the put-back is still to be done, so the caller
  // asks for it and gets the report here.
  const PutBackReport report = scanner.putBack();
  EXPECT_EQ(report.done, (Strings{"frequency 14200.00 kHz", "mode USB"}));
  // Setting a frequency or mode needs no answer, so those count as done even though the receiver
  // is silent. The read-back does need one, and its timeout is what the report's error carries.
  EXPECT_EQ(report.notDone, Strings{"the read-back"});
  ASSERT_TRUE(report.error);
  EXPECT_EQ(report.error->number(), err::kDeviceTimeout);
  EXPECT_EQ(device.state.vfo().frequency, 1'420'000u);
  EXPECT_TRUE(scanner.putBack().done.empty()) << "the put-back is done once";
}

TEST_F(ScannerTest, APortThatGoesAwaySaysWhatCouldNotBePutBack) {
  ASSERT_EQ(device.state.recall(3), sim::RecallResult::Recalled);
  // In a sweep begun from memory operation, the first four frames are status, VFO operation, mode
  // and the first frequency. By the time the port goes, all three things listed below have been
  // changed.
  device.goneAfterFrames = 4;
  Scanner scanner(receiver, clock, sweep(590'000, 600'000, 500));
  EXPECT_THROW(scanner.run(), RunTimeError);
  const PutBackReport report = scanner.putBack();
  EXPECT_TRUE(report.done.empty());
  // Nothing can be sent any more, so every step moves from done to notDone, in the order in which
  // the put-back would have made them.
  EXPECT_EQ(report.notDone, (Strings{"frequency 14200.00 kHz", "mode USB", "memory operation on channel 3"}));
  ASSERT_TRUE(report.error);
  EXPECT_EQ(report.error->number(), err::kDeviceIoError);
}

TEST_F(ScannerTest, ALockedDialIsRefusedAfterTheStatusRequestAlone) {
  device.state.setLocked(true);
  // Both forms are tried because a locked receiver ignores recalls as well as frequency frames, so
  // neither kind of scan could move it.
  for (ScanCommand command : {sweep(590'000, 600'000, 500), memoryScan()}) {
    Scanner scanner(receiver, clock, command);
    EXPECT_EQ(scanner.run().result, ScanOutcome::Result::DialLocked);
    EXPECT_EQ(device.frames().back(), kStatus);
    EXPECT_FALSE(scanner.changedReceiver());
  }
  // The device is shared by both runs, so two frames in all means one status request for each.
  EXPECT_EQ(device.frames().size(), 2u);
}

TEST_F(ScannerTest, MemoryScanRecallsEachStoredChannelNotSkippedThenGoesBackToTheChannelAndTheVfo) {
  ScanCommand command = memoryScan();
  // Channel 5 is stored and skipped; 6 is skipped but empty, which must be harmless. The name
  // given for channel 9 below must not produce a row either, since nothing is stored there.
  command.skip = {5, 6};
  Scanner scanner(receiver, clock, command, {{3, "BBC, evening"}, {9, "not stored"}});
  const ScanOutcome outcome = scanner.run();
  // Channels 1, 3 and 7 are recalled, and no frame is spent on an empty or skipped one. Going
  // back, channel 1 is recalled before VFO operation is chosen, because a recall switches to
  // memory operation and would undo it in the other order.
  EXPECT_EQ(framesAfterStatus(), (Strings{"00 00 00 01 02", kMeter, "00 00 00 03 02", kMeter, "00 00 00 07 02", kMeter,
                                          "00 00 00 01 02", "00 00 00 00 05", kReadBack}));
  EXPECT_EQ(scanner.rows(), (std::vector<ScanRow>{
                                {1, 705'000, ModeSetting{Mode::Lsb, Filter::Wide}, "", 10},
                                {3, 941'000, ModeSetting{Mode::Am, Filter::Narrow}, "BBC, evening", 10},
                                {7, 590'500, ModeSetting{Mode::Am, Filter::Wide}, "", 200},
                            }));
  EXPECT_EQ(outcome.putBack.done, (Strings{"channel 1 selected", "VFO operation on 14200.00 kHz"}));
  EXPECT_EQ(device.state.channel(), 1);
  EXPECT_EQ(device.state.operation(), sim::Operation::Vfo);
}

TEST_F(ScannerTest, MemoryScanFromMemoryOperationRecallsTheChannelItWasOn) {
  ASSERT_EQ(device.state.recall(5), sim::RecallResult::Recalled);
  ScanCommand command = memoryScan();
  // Skipping 1 and 3 leaves 5 and 7.
  command.skip = {1, 3};
  Scanner scanner(receiver, clock, command);
  scanner.run();
  // Channel 5 is recalled twice, first as a scan point and then as the put-back. No VFO frame is
  // needed, since recalls leave the VFO record alone.
  EXPECT_EQ(framesAfterStatus(),
            (Strings{"00 00 00 05 02", kMeter, "00 00 00 07 02", kMeter, "00 00 00 05 02", kReadBack}));
  EXPECT_EQ(device.state.channel(), 5);
}

TEST(ScannerFound, TheStateFoundReadsAsAChannelFileRow) {
  StatusBlock block;
  // The frequency is binary here, lowest byte first: 0xD0 + 0x4E * 256 + 0x09 * 65536 = 208 +
  // 19'968 + 589'824 = 610'000, or 6100.00 kHz.
  block.bytes[9] = 0xD0;  // the VFO on 6100.00 kHz, AM narrow
  block.bytes[10] = 0x4E;
  block.bytes[11] = 0x09;
  // Mode numbers in the status block differ from those in a mode frame: 3 is AM here, with narrow
  // flagged separately in byte 13, while a mode frame has 4 for AM wide and 5 for AM narrow.
  block.bytes[12] = 3;
  block.bytes[13] = 0x40;
  EXPECT_EQ(describeFound(block), "VFO,6100.00,AM,narrow,");
  // With this bit set the block describes memory operation, and byte 3 holds the channel. The VFO
  // row stays the same and the channel is added after it.
  block.bytes[0] = 0x02;
  block.bytes[3] = 12;
  EXPECT_EQ(describeFound(block), "VFO,6100.00,AM,narrow,; memory operation on channel 12");
}

}  // namespace
}  // namespace frgcat
