// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "core/RunTimeError.h"
#include "receiver/CatFrame.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One frame and the exact bytes it must put on the line; the name only labels a failure.
struct FrameCase {
  const char* name;
  CatFrame frame;
  Bytes onTheLine;
};

// The opcode is the fifth byte, after four parameter bytes; the status update and mode frames
// carry a further 0x0D. A channel is plain binary, so 12 is 0x0C. A frequency is in tens of hertz
// as packed decimal pairs, lowest pair first: 1420000 splits into 01 42 00 00 and goes out as 00
// 00 42 01.
const FrameCase kFrames[] = {
    {"status update", frames::kStatusUpdate, {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D}},
    {"VFO operation", frames::kVfoOperation, {0x00, 0x00, 0x00, 0x00, 0x05}},
    {"dial lock", frames::kDialLock, {0x00, 0x00, 0x00, 0x01, 0x04}},
    {"dial unlock", frames::kDialUnlock, {0x00, 0x00, 0x00, 0x00, 0x04}},
    {"up 1 MHz", frames::kUp1MHz, {0x00, 0x00, 0x01, 0x00, 0x07}},
    {"down 1 MHz", frames::kDown1MHz, {0x00, 0x00, 0x01, 0x00, 0x08}},
    {"fine tuning up", frames::kFineTuningUp, {0x00, 0x00, 0x00, 0x00, 0x8E}},
    {"fine tuning down", frames::kFineTuningDown, {0x00, 0x00, 0x00, 0x01, 0x8E}},
    {"mode USB", frames::mode(0x01), {0x00, 0x00, 0x00, 0x01, 0x0C, 0x0D}},
    {"recall memory channel 12", frames::recallMemoryChannel(12), {0x00, 0x00, 0x00, 0x0C, 0x02}},
    {"VFO to memory channel 5", frames::vfoToMemory(5), {0x00, 0x00, 0x00, 0x05, 0x03}},
    {"set frequency 14200", frames::setFrequency(1'420'000), {0x00, 0x00, 0x42, 0x01, 0x0A}},
    {"set frequency 7050.50", frames::setFrequency(705'050), {0x50, 0x50, 0x70, 0x00, 0x0A}},
};

// FakeLine supplies the link and the device behind it. The link starts closed, so a test that
// expects bytes must open it first.
class FrameOnTheLine : public ::testing::Test, protected testing::FakeLine {};

TEST_F(FrameOnTheLine, EveryFrameGoesOutByteForByte) {
  link.openLink();
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(c.name);
    // The device keeps everything written, so the previous frame has to go before this one is
    // compared.
    device.clearWritten();
    sendFrame(link, c.frame);
    EXPECT_EQ(device.written(), c.onTheLine);
  }
}

TEST_F(FrameOnTheLine, FramesBackToBackKeepTheirBytesApart) {
  link.openLink();
  sendFrame(link, frames::recallMemoryChannel(12));
  sendFrame(link, frames::kStatusUpdate);
  EXPECT_EQ(device.written(), (Bytes{0x00, 0x00, 0x00, 0x0C, 0x02, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0D}));
}

TEST_F(FrameOnTheLine, ClosedLinkRaises52AndSendsNothing) {
  try {
    sendFrame(link, frames::kVfoOperation);
    FAIL() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kBadFileNameOrNumber);
  }
  // The error must come before the first byte, not after part of a frame.
  EXPECT_TRUE(device.written().empty());
}

}  // namespace
}  // namespace frgcat
