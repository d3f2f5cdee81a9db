// SPDX-License-Identifier: GPL-3.0-or-later
// Following the dial from the menu: the setting, the band's row 23, and the
// main cycle with a receiver that answers the short reads.
#include <gtest/gtest.h>

#include "control/FollowSetting.h"
#include "control/MainCycle.h"
#include "control/MainScreen.h"
#include "support/ProgramRig.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks following the dial from the setting's text down to rows 22 and 23 of the screen. The
// period and the mode line are tested as plain functions first. The later tests mostly run the
// main cycle on a rig whose fake receiver answers chosen requests, let the menu idle so that the
// short reads take place, and then look at the rows or at the bytes written. An unanswered request
// plays the silent receiver.
TEST(FollowSetting, PeriodsFromOneHundredMillisecondsAndNothingElse) {
  // An empty text gives 0, while a written "0" is refused like anything under 100. Refusal is an
  // empty optional, and it must also cover a number too long for an int.
  struct Case {
    const char* text;
    std::optional<int> period;
  } cases[] = {
      {"", 0},
      {"100", 100},
      {"200", 200},
      {"3600000", 3'600'000},
      {"0100", 100},
      {"99", std::nullopt},
      {"0", std::nullopt},
      {"-200", std::nullopt},
      {"+200", std::nullopt},
      {"200ms", std::nullopt},
      {" 200", std::nullopt},
      {"2e3", std::nullopt},
      {"3600001", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(followPeriodMs(c.text), c.period);
  }
}

TEST(FollowedLine, ModeFilterAndMeterBar) {
  auto data = [](std::uint8_t mode, std::uint8_t flags) {
    OperatingData d;
    d.operating = {1'420'000, mode, flags};
    return d;
  };
  // The bar has 15 cells and fills one for each 16 of the reading: 0x80 fills 8, 0x0F none, and
  // 0xF0 and 0xFF both fill 15. Without a reading the meter part is dropped, and a mode with no
  // name is shown as its hex value.
  struct Case {
    std::uint8_t mode, flags;
    std::optional<MeterReading> meter;
    std::string line;
  } cases[] = {
      {1, 0x00, MeterReading{0x80}, "USB   S \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0\xB0 0x80"},
      {0, 0x00, MeterReading{0x00}, "LSB   S \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 0x00"},
      {2, 0x80, MeterReading{0x0F}, "CW-N  S \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 0x0F"},
      {3, 0x40, MeterReading{0xF0}, "AM-N  S \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB 0xF0"},
      {3, 0x00, MeterReading{0xFF}, "AM-W  S \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB 0xFF"},
      {4, 0x00, std::nullopt, "FM"},
      {7, 0x00, std::nullopt, "0x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(followedLine(data(c.mode, c.flags), c.meter), c.line);
  }
}

using testing::kStatusRequest;
using testing::statusBlock;
const Bytes kOperatingRequest{0x00, 0x00, 0x00, 0x02, 0x10};
const Bytes kMeterRequest{0x00, 0x00, 0x00, 0x00, 0xF7};

// 7 050.00 kHz, CW narrow.
const Bytes kOperatingAnswer{0x00, 0x00, 0xE8, 0xC1, 0x0A, 0x00, 0x00, 0x02, 0x00, 0x80,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The status block says 14200.00 kHz and the operating answer 7050.00, so row 22 tells which of
// the two reads was drawn last.
struct FollowRig : testing::ProgramRig {
  explicit FollowRig(int periodMs) {
    program.followPeriodMs = periodMs;
    device.answer(kStatusRequest, statusBlock(1'420'000));
  }
  // Runs until the terminal has been idle for this many waits of the menu.
  void runIdle(int reads) {
    terminal.maxEmptyReads = reads;
    // Nobody presses quit here, so the cycle ends when the rig throws after the allowed empty
    // reads.
    EXPECT_THROW(runMainCycle(program), StopRequested);
  }
};

const std::string kFollowedRow23 =
    "                             CW-N  S \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0 0x90";

TEST(Following, TheBandShowsTheDialModeAndMeter) {
  FollowRig rig(200);
  rig.device.answer(kOperatingRequest, kOperatingAnswer);
  rig.device.answer(kMeterRequest, {0x90, 0x90, 0x90, 0x90, 0x00});
  rig.runIdle(20);
  EXPECT_EQ(rig.row(22), "                             Frequency:  7050.00");
  EXPECT_EQ(rig.row(23), kFollowedRow23);
  EXPECT_EQ(rig.console.screen().cell(23, 40).background, 3);
  EXPECT_EQ(rig.console.screen().cell(23, 40).foreground, 0);
}

TEST(Following, AnOperatingFrequencyTheReceiverCannotHoldIsMarked) {
  FollowRig rig(200);
  // Bytes 2 to 4 hold the frequency, low byte first: E8 C1 0A is 0x0AC1E8, or 705'000 steps of 10
  // Hz.
  Bytes outOfStep = kOperatingAnswer;
  outOfStep[2] = 0x01;  // 1 x 10 Hz: bytes read out of step
  outOfStep[3] = 0x00;
  outOfStep[4] = 0x00;
  rig.device.answer(kOperatingRequest, outOfStep);
  rig.device.answer(kMeterRequest, {0x90, 0x90, 0x90, 0x90, 0x00});
  rig.runIdle(20);
  EXPECT_EQ(rig.row(22), "                             Frequency:     0.01");
  // The warning takes the place of the mode and meter, although the meter did answer.
  EXPECT_EQ(rig.row(23), "             not a frequency the receiver can hold: check the line");
}

TEST(Following, AReadingWiderThanTheFieldLeavesNoDigitsBehind) {
  testing::ProgramRig rig;
  paintMainScreen(rig.console.screen(), 14200.00F);
  const auto show = [&rig](std::uint32_t frequency) {
    OperatingData data;
    data.operating = {frequency, 1, 0};
    rig.program.live.setOperating(data, rig.clock.nowMs());
    drawFollowedState(rig.console, rig.program.live);
  };
  // The largest value three bytes can hold is 167772.15 kHz; single precision makes it .16, and
  // the percent sign marks a number too wide for its field. That text is two characters longer
  // than the normal field, and the next reading has to wipe them.
  show(16'777'215);  // a garbled answer
  EXPECT_EQ(rig.row(22), "                             Frequency: %167772.16");
  show(705'000);
  EXPECT_EQ(rig.row(22), "                             Frequency:  7050.00");
}

TEST(Following, ASilentReceiverIsShownOnRowTwentyThreeNeverInTheTrap) {
  FollowRig rig(200);
  rig.runIdle(40);
  // The status read did succeed, so its frequency stays; the failed short reads are reported on
  // row 23, and row 24 shows no error prompt.
  EXPECT_EQ(rig.row(22), "                             Frequency: 14200.00");
  EXPECT_EQ(rig.row(23), "                             no answer from the receiver");
  EXPECT_EQ(rig.row(24), "");
}

TEST(Following, AKeyStopsTheReadsWhileItsCommandRunsAndARedrawKeepsTheBand) {
  FollowRig rig(200);
  rig.device.answer(kOperatingRequest, kOperatingAnswer);
  rig.device.answer(kMeterRequest, {0x90, 0x90, 0x90, 0x90, 0x00});
  rig.terminal.quiet(5);  // two rounds of reads
  rig.terminal.type("-");
  rig.terminal.quiet(30);  // Fast up/down waits for its keys: no reads meanwhile
  rig.terminal.type("8");
  rig.terminal.type("5");  // back to the status read and the menu
  rig.terminal.quiet(5);
  rig.terminal.type("6");
  rig.runIdle(1);
  std::string all;
  for (std::uint8_t b : rig.device.written()) all += static_cast<char>(b);
  // The length is given because the frames contain zero bytes, which would end a C string early.
  const std::string step(reinterpret_cast<const char*>(Bytes{0x00, 0x00, 0x01, 0x00, 0x07}.data()), 5);
  const std::string operating(reinterpret_cast<const char*>(kOperatingRequest.data()), 5);
  const std::size_t dash = all.find(step);
  ASSERT_NE(dash, std::string::npos);
  EXPECT_NE(all.rfind(operating, dash), std::string::npos);  // following ran before the key
  // While Fast up/down waited for its keys: the one step and nothing else,
  // then the status read of the restart.
  const std::string status(reinterpret_cast<const char*>(kStatusRequest.data()), 6);
  // The step frame is five bytes long, so a status request at dash + 5 proves that nothing was
  // sent between them.
  EXPECT_EQ(all.find(status, dash), dash + 5);
  // The redraw after key 6 must show the last followed reading, not the 14200.00 of the status
  // block.
  EXPECT_EQ(rig.row(22), "                             Frequency:  7050.00");
  EXPECT_EQ(rig.row(23), kFollowedRow23);
}

}  // namespace
}  // namespace frgcat
