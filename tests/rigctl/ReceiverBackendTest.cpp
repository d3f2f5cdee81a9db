// SPDX-License-Identifier: GPL-3.0-or-later
// The network front's receiver over the real receiver operations and a fake
// port: what it decodes, what the live state learns, the link left as it was
// found, and a line that fails and comes back.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/RunTimeError.h"
#include "net/LinkRecovery.h"
#include "receiver/DialFollower.h"
#include "rigctl/ReceiverBackend.h"
#include "rigctl/RigctlService.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kOperatingRequest{0x00, 0x00, 0x00, 0x02, 0x10};
// 1 420 000 (14.2 MHz), CW narrow (mode 2, flag bit 7), memory operation.
const Bytes kOperatingAnswer{0x01, 0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x02, 0x00, 0x80,
                             0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x02, 0x00, 0x80};

struct RecordingLog final : ServerLog {
  void event(const std::string& text) override { events.push_back(text); }
  std::vector<std::string> events;
};

struct BackendFixture : ::testing::Test, testing::FakeLine {
  Receiver receiver{link};
  LiveState& live = receiver.live();
  RecordingLog log;
  ReceiverBackend backend{receiver, clock, log};
};

TEST_F(BackendFixture, ReadsTheOperatingDataIntoTheLiveState) {
  device.answer(kOperatingRequest, kOperatingAnswer);
  const std::int64_t askedAtMs = clock.nowMs();
  const RigReading reading = backend.readOperating();
  EXPECT_EQ(reading.frequency, 1'420'000u);
  EXPECT_EQ(reading.setting, (ModeSetting{Mode::Cw, Filter::Narrow}));
  EXPECT_TRUE(reading.memoryOperation);
  ASSERT_TRUE(live.latestOperating());
  EXPECT_EQ(live.latestOperating()->operating.frequency, 1'420'000u);
  // Its age counts from the request.
  EXPECT_TRUE(live.operating(askedAtMs + 100, 100));
  EXPECT_FALSE(live.operating(askedAtMs + 101, 100));
  EXPECT_EQ(backend.recentOperating(1000), reading);
  EXPECT_FALSE(link.isOpen());  // closed before, closed after
}

TEST_F(BackendFixture, ASilentReceiverIsRaisedToldAndLoggedOnce) {
  for (int i = 0; i < 2; ++i) {
    int number = 0;
    try {
      backend.readOperating();
    } catch (const RunTimeError& error) {
      number = error.number();
    }
    EXPECT_EQ(number, err::kDeviceTimeout);
  }
  EXPECT_FALSE(live.answering());
  EXPECT_TRUE(backend.lost());
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].rfind("receiver lost: error 24 Device timeout", 0), 0u) << log.events[0];
  EXPECT_FALSE(link.isOpen());  // as it was found: opened for the exchange only
  // A set goes out, but nothing answers it: still lost.
  backend.setFrequency(705'000);
  backend.setDialLock(false);
  EXPECT_TRUE(backend.lost());
  EXPECT_EQ(log.events.size(), 1u);
  // Any answer brings it back, the status block's too: the band's "no answer"
  // goes, and the block's operating record is what the band and f show.
  Bytes block(StatusBlock::kSize, 0x00);
  block[4] = 0xE8, block[5] = 0xC1, block[6] = 0x0A;  // 705 000: 7050 kHz
  device.answer({0x00, 0x00, 0x00, 0x00, 0x10}, block);
  backend.readStatus();
  EXPECT_TRUE(live.answering());
  ASSERT_TRUE(live.latestOperating());
  EXPECT_EQ(live.latestOperating()->operating.frequency, 705'000u);
  EXPECT_EQ(backend.recentOperating(1000)->frequency, 705'000u);
  EXPECT_FALSE(backend.lost());
  EXPECT_EQ(log.events.back(), "the receiver answers again");
}

// A server's dial follower may be the first to find the receiver gone, or
// back: the log says so as for a client's exchange, once each.
TEST_F(BackendFixture, TheFollowersReadsTellTheLogTheReceiverWentAndCameBack) {
  DialFollower follower{receiver, live, clock, 200, clock.nowMs()};
  follower.tellReads(&backend);
  const auto followOnce = [&] {
    std::vector<pollfd> fds;
    clock.advance(follower.watch(fds, clock.nowMs()));
    follower.serve({}, clock.nowMs());
  };
  followOnce();  // nothing answers
  followOnce();
  EXPECT_TRUE(backend.lost());
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].rfind("receiver lost: error 24 Device timeout", 0), 0u) << log.events[0];
  device.answer(kOperatingRequest, kOperatingAnswer);
  followOnce();
  EXPECT_FALSE(backend.lost());
  EXPECT_EQ(log.events.back(), "the receiver answers again");
  EXPECT_EQ(log.events.size(), 2u);
}

// How often request went out on the line.
int timesSent(const Bytes& written, const Bytes& request) {
  int count = 0;
  for (auto at = written.begin();
       (at = std::search(at, written.end(), request.begin(), request.end())) != written.end(); ++at)
    ++count;
  return count;
}

// The meter and the operating data are served from a reading no older than
// the freshness, counted from the reading's request; an older one is read again.
TEST_F(BackendFixture, AReadingServesUntilItIsOlderThanTheFreshness) {
  const Bytes meterRequest{0x00, 0x00, 0x00, 0x00, 0xF7};
  device.answer(meterRequest, {0x42, 0x42, 0x42, 0x42, 0xF7});
  device.answer(kOperatingRequest, kOperatingAnswer);
  struct Case {
    const char* line;
    const Bytes& request;
    int freshMs;
    int ageMs;
    bool readAgain;
  };
  const Case cases[] = {
      {"l RAWSTR", meterRequest, kOperatingMaxAgeMs, 0, false},
      {"l STRENGTH", meterRequest, kOperatingMaxAgeMs, 200, false},
      {"l RAWSTR", meterRequest, kOperatingMaxAgeMs, 201, true},
      {"l RAWSTR", meterRequest, 50, 50, false},
      {"l STRENGTH", meterRequest, 50, 51, true},
      {"l RAWSTR", meterRequest, 2000, 2000, false},
      {"f", kOperatingRequest, 2000, 2000, false},
      {"f", kOperatingRequest, 50, 51, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " fresh " + std::to_string(c.freshMs) + " aged " + std::to_string(c.ageMs));
    RigctlService service(backend, c.freshMs);
    clock.advance(5000);  // whatever was read before is old
    const std::int64_t askedAtMs = clock.nowMs();
    const std::string first = service.handleLine(c.line).reply;
    const int sent = timesSent(device.written(), c.request);
    clock.advance(askedAtMs + c.ageMs - clock.nowMs());
    EXPECT_EQ(service.handleLine(c.line).reply, first);
    EXPECT_EQ(timesSent(device.written(), c.request), sent + (c.readAgain ? 1 : 0));
  }
}

TEST_F(BackendFixture, AfterAFailedExchangeTheNextReadingGoesToTheLine) {
  RigctlService service(backend);
  const Bytes meterRequest{0x00, 0x00, 0x00, 0x00, 0xF7};
  const Bytes statusRequest{0x00, 0x00, 0x00, 0x00, 0x10};
  device.answer(kOperatingRequest, kOperatingAnswer);
  device.answer(meterRequest, {0x42, 0x43, 0x42, 0x42, 0x00});  // copies that differ: a failed exchange
  Bytes block(StatusBlock::kSize, 0x00);
  block[4] = 0xE0, block[5] = 0xAA, block[6] = 0x15;  // 14 200 kHz
  device.answer(statusRequest, block);
  EXPECT_EQ(service.handleLine("U LOCK 1 f u LOCK").reply, "RPRT 0\n14200000\n1\n");
  EXPECT_EQ(timesSent(device.written(), kOperatingRequest), 1);
  EXPECT_EQ(timesSent(device.written(), statusRequest), 0) << "the lock it sent is known";
  EXPECT_EQ(service.handleLine("l RAWSTR").reply, "RPRT -6\n");
  // Well within the age a reading may be served at, yet nothing read before
  // the failure is: both go to the receiver.
  EXPECT_EQ(service.handleLine("f u LOCK").reply, "14200000\n0\n");
  EXPECT_EQ(timesSent(device.written(), kOperatingRequest), 2);
  EXPECT_EQ(timesSent(device.written(), statusRequest), 1);
}

TEST_F(BackendFixture, AReadingTheReceiverCannotHoldIsReadAgainThenAnIoError) {
  RigctlService service(backend);
  const Bytes statusRequest{0x00, 0x00, 0x00, 0x00, 0x10};
  Bytes channel165(StatusBlock::kSize, 0x00);
  channel165[3] = 165;
  channel165[4] = 0xE0, channel165[5] = 0xAA, channel165[6] = 0x15;
  struct Case {
    const char* name;
    Bytes request, answer;
    const char* line;
  } cases[] = {
      {"108 558 450 Hz", kOperatingRequest, Bytes(19, 0xA5), "f"},
      {"mode byte 0x07",
       kOperatingRequest,
       {0x00, 0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x07, 0x00,
        0x00},
       "m"},
      {"channel 165", statusRequest, channel165, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeSerialDevice odd{clock};
    CatLink oddLink{odd, clock, trace, line::kLineSettings};
    Receiver oddReceiver{oddLink};
    ReceiverBackend oddBackend{oddReceiver, clock, log};
    RigctlService oddService(oddBackend);
    odd.answer(c.request, c.answer);
    EXPECT_EQ(oddService.handleLine(c.line).reply, "RPRT -6\n");
    EXPECT_EQ(timesSent(odd.written(), c.request), 2) << "read once more";
    EXPECT_FALSE(oddReceiver.live().latestOperating()) << "never stored";
    EXPECT_TRUE(oddBackend.lost());
  }
  // Kept by the dial follower for the screen's mark, it is not served either.
  OperatingData odd;
  odd.operating.frequency = 10'855'845;
  live.setOperating(odd, clock.nowMs());
  EXPECT_FALSE(backend.recentOperating(1000));
  device.answer(kOperatingRequest, kOperatingAnswer);
  EXPECT_EQ(service.handleLine("f").reply, "14200000\n");
}

TEST_F(BackendFixture, ASilentReceiverKeepsTheLinkTheProgramHeld) {
  receiver.reopen();
  EXPECT_THROW(backend.readOperating(), RunTimeError);
  EXPECT_TRUE(backend.lost());
  EXPECT_TRUE(link.isOpen()) << "no answer is no reason to open the port again";
  EXPECT_EQ(device.opens(), 1);
}

TEST_F(BackendFixture, AGoneLineIsClosedAndTheLinkTheProgramHeldIsOpenedAgain) {
  device.answer(kOperatingRequest, kOperatingAnswer);
  receiver.reopen();  // held open, as after the operator's status read
  device.setGone();
  EXPECT_THROW(backend.readOperating(), RunTimeError);
  EXPECT_FALSE(link.isOpen()) << "a port that has gone is closed at once";
  device.setGone(false);
  device.failOpen(ENOENT);  // the node not back yet: at once again
  EXPECT_THROW(backend.readOperating(), RunTimeError);
  device.failOpen(0);
  EXPECT_EQ(backend.readOperating().frequency, 1'420'000u);
  EXPECT_TRUE(link.isOpen()) << "held open again, as the program had it";
}

TEST_F(BackendFixture, TheRecoveryTriesInTheBackgroundLaterAndLater) {
  LinkRecovery recovery(backend);
  std::vector<pollfd> fds;
  EXPECT_EQ(recovery.watch(fds, clock.nowMs()), -1) << "nothing to do while the receiver answers";
  device.failOpen(ENOENT);
  EXPECT_THROW(backend.readOperating(), RunTimeError);
  std::vector<int> delays;
  for (int attempt = 0; attempt < 6; ++attempt) {
    const int delay = recovery.watch(fds, clock.nowMs());
    delays.push_back(delay);
    clock.advance(delay);
    recovery.serve(fds, clock.nowMs());
  }
  EXPECT_EQ(delays, (std::vector<int>{500, 1000, 2000, 4000, 5000, 5000}));
  device.failOpen(0);
  device.answer(kOperatingRequest, kOperatingAnswer);
  clock.advance(recovery.watch(fds, clock.nowMs()));
  recovery.serve(fds, clock.nowMs());
  EXPECT_FALSE(backend.lost());
  EXPECT_TRUE(live.answering());
  EXPECT_EQ(recovery.watch(fds, clock.nowMs()), -1);
}

TEST_F(BackendFixture, SetsGoOutAsTheReceiversFramesBareOnTheScreensReceiver) {
  // The receiver is the screen's, with the frame table's line ends: the
  // network front's frames go bare all the same, and the screen's keep theirs.
  ASSERT_EQ(receiver.lineEnds(), LineEnds::AsInTheFrameTable);
  backend.setFrequency(705'000);
  backend.setMode({Mode::Am, Filter::Narrow});
  backend.setDialLock(true);
  backend.recallChannel(12);
  const Bytes expected{0x00, 0x50, 0x70, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x05, 0x0C,
                       0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x02};
  EXPECT_EQ(device.written(), expected);
  EXPECT_EQ(receiver.lineEnds(), LineEnds::AsInTheFrameTable);
  device.clearWritten();
  receiver.setMode(ModeSetting{Mode::Am, Filter::Narrow});
  EXPECT_EQ(device.written(), (Bytes{0x00, 0x00, 0x00, 0x05, 0x0C, 0x0D}));
}

}  // namespace
}  // namespace frgcat
