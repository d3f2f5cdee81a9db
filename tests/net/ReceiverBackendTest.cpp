// SPDX-License-Identifier: GPL-3.0-or-later
// The network front's receiver over the real receiver operations and a fake
// port: what it decodes, whom it tells, and the link left as it was found.
#include <gtest/gtest.h>

#include "core/RunTimeError.h"
#include "net/ReceiverBackend.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct BackendFixture : ::testing::Test, testing::FakeLine {
  BackendFixture() {
    backend.onOperating = [this](const OperatingData& data) { told.push_back(data.operating.frequency); };
    backend.onUnanswered = [this] { ++unanswered; };
  }
  Receiver receiver{link};
  ReceiverBackend backend{receiver};
  std::vector<std::uint32_t> told;
  int unanswered = 0;
};

TEST_F(BackendFixture, ReadsTheOperatingDataAndTellsTheLiveState) {
  // 1 420 000 (14.2 MHz), CW narrow (mode 2, flag bit 7), memory operation.
  device.answer({0x00, 0x00, 0x00, 0x02, 0x10}, {0x01, 0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x02, 0x00, 0x80, 0x00, 0xE0,
                                                 0xAA, 0x15, 0x00, 0x00, 0x02, 0x00, 0x80});
  const RigReading reading = backend.readOperating();
  EXPECT_EQ(reading.frequency, 1'420'000u);
  EXPECT_EQ(reading.setting, (ModeSetting{Mode::Cw, Filter::Narrow}));
  EXPECT_TRUE(reading.memoryOperation);
  EXPECT_EQ(told, (std::vector<std::uint32_t>{1'420'000}));
  EXPECT_FALSE(link.isOpen());  // closed before, closed after
}

TEST_F(BackendFixture, ASilentReceiverIsRaisedAndTold) {
  int number = 0;
  try {
    backend.readOperating();
  } catch (const RunTimeError& error) {
    number = error.number();
  }
  EXPECT_EQ(number, err::DeviceTimeout);
  EXPECT_EQ(unanswered, 1);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(link.isOpen());
}

TEST_F(BackendFixture, SetsGoOutAsTheReceiversFrames) {
  backend.setFrequency(705'000);
  backend.setMode({Mode::Am, Filter::Narrow});
  backend.setDialLock(true);
  backend.recallChannel(12);
  const Bytes& written = device.written();
  const Bytes expected{0x00, 0x50, 0x70, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x05, 0x0C, 0x0D,
                       0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x02};
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace frgcat
