// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/RunTimeError.h"
#include "link/CatLink.h"
#include "receiver/ReceiverLine.h"
#include "support/ErrorOf.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The clock, device, trace and link used by the tests come from FakeLine. Time is that of a fake
// clock, so long timeouts cost nothing and can be checked to the millisecond. Inside this
// namespace testing:: means the project's own helpers, which is why the gtest base is written with
// a leading ::.
class CatLinkTest : public ::testing::Test, protected testing::FakeLine {
 protected:
  // Gives the number of the error the action raised, or 0 when it raised none, so success and
  // failure can be compared in one table.
  static int errorOf(const std::function<void()>& action) { return testing::errorOf(action); }
  std::int64_t elapsedSince(std::int64_t start) const { return clock.nowMs() - start; }
  void send(const Bytes& bytes) { link.sendBytes(bytes); }
  // Meant for bytes that have arrived or will arrive in time: if fewer than count come, readByte
  // raises its timeout and what was read so far is lost.
  Bytes readAll(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(link.readByte());
    return out;
  }
};

// ---- opening ----

TEST_F(CatLinkTest, OpenRaisesDtrAndCloseDropsIt) {
  link.openLink();
  EXPECT_TRUE(link.isOpen());
  EXPECT_TRUE(device.dtrRaised());
  // Closing is checked on both sides, the link's own view and the device's, and the counts show
  // that the port was opened and closed once each.
  link.closeLink();
  EXPECT_FALSE(link.isOpen());
  EXPECT_FALSE(device.dtrRaised());
  EXPECT_EQ(device.opens(), 1);
  EXPECT_EQ(device.closes(), 1);
}

TEST_F(CatLinkTest, MissingPortRaises68AndStaysClosed) {
  device.failOpen(ENOENT);
  EXPECT_EQ(errorOf([&] { link.openLink(); }), err::kDeviceUnavailable);
  EXPECT_FALSE(link.isOpen());
  // Takes the failure away again, so the second attempt shows whether the first left the link in a
  // state it could not open from.
  device.failOpen(0);
  link.openLink();  // the failure left nothing behind
  EXPECT_TRUE(link.isOpen());
}

// The limit belongs to the good side: DSR at 10 000 ms still opens the link, at 10 001 ms it does
// not.
TEST_F(CatLinkTest, OpenWaitsTenSecondsForDsr) {
  struct Case {
    const char* name;
    std::int64_t dsrAfterMs;  // -1: never
    int error;
  };
  const Case cases[] = {
      {"DSR up at once", 0, 0},
      {"DSR up at 9 999 ms", 9999, 0},
      {"DSR up at 10 000 ms", 10000, 0},
      {"DSR up at 10 001 ms", 10001, err::kDeviceTimeout},
      {"DSR never", -1, err::kDeviceTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a clock, port and link of its own, so neither time nor line states carry over
    // from the case before.
    testing::FakeClock caseClock;
    testing::FakeSerialDevice port(caseClock);
    CatLink caseLink(port, caseClock, trace, line::kLineSettings);
    const std::int64_t start = caseClock.nowMs();
    // The arguments are CTS, then DSR. CTS is up throughout, which leaves DSR as the one thing the
    // open can be waiting for.
    port.setLines(true, c.dsrAfterMs == 0);
    if (c.dsrAfterMs > 0) port.setLinesAt(start + c.dsrAfterMs, true, true);
    EXPECT_EQ(errorOf([&] { caseLink.openLink(); }), c.error);
    EXPECT_EQ(caseLink.isOpen(), c.error == 0);
    if (c.error != 0) {
      // A failed open gives up at the limit exactly and undoes what it had done: the port is
      // closed and DTR is down again.
      EXPECT_EQ(caseClock.nowMs() - start, 10000);
      EXPECT_FALSE(port.isOpen());
      EXPECT_FALSE(port.dtrRaised());
    } else {
      EXPECT_GE(caseClock.nowMs() - start, c.dsrAfterMs);
      // The 20 ms leave room for how often the link looks at the line; the rise need not be
      // noticed in the same millisecond.
      EXPECT_LT(caseClock.nowMs() - start, c.dsrAfterMs + 20);
    }
  }
}

TEST_F(CatLinkTest, OpenIgnoresCtsAndDcd) {
  // CTS and DCD are down and DSR alone is up. The open then takes no time at all, so it waits for
  // neither of the other two.
  device.setLines(false, true, false);
  const std::int64_t start = clock.nowMs();
  link.openLink();
  EXPECT_TRUE(link.isOpen());
  EXPECT_EQ(elapsedSince(start), 0);
}

TEST_F(CatLinkTest, OpenWhileOpenRaises55AndStaysOpen) {
  link.openLink();
  EXPECT_EQ(errorOf([&] { link.openLink(); }), err::kFileAlreadyOpen);
  EXPECT_TRUE(link.isOpen());
  // The second open is refused before it reaches the device, so the running connection is not
  // disturbed.
  EXPECT_EQ(device.opens(), 1);
}

TEST_F(CatLinkTest, ClosedLinkRaises52) {
  EXPECT_EQ(errorOf([&] { send({0x01}); }), err::kBadFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { link.endLine(); }), err::kBadFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kBadFileNameOrNumber);
  // The refused bytes did not get through to the device, neither the data nor the line end.
  EXPECT_TRUE(device.written().empty());
}

TEST_F(CatLinkTest, CloseOfAClosedLinkDoesNothing) {
  EXPECT_EQ(errorOf([&] { link.closeLink(); }), 0);
  EXPECT_EQ(device.closes(), 0);
}

// A stop asked for by the test, as a signal would through the process's flag.
class TestStop final : public StopRequest {
 public:
  // 0 means that no stop was asked for. The tests set signal_ directly, at the moment they choose.
  int signal() const override { return signal_; }
  int signal_ = 0;
};

// A link of its own, with the test's stop.
struct StoppableLine {
  // The order of the members matters: the device is built on the clock, and the link on all the
  // others, so it comes last and is destroyed first.
  testing::FakeClock clock;
  testing::FakeSerialDevice device{clock};
  Trace trace;
  TestStop stop;
  CatLink link{device, clock, trace, line::kLineSettings, stop};
};

// One case for each place where the link can block. A link that looked at the stop only between
// operations would sit out its timeout, up to 10 seconds at open.
TEST(CatLinkStop, EveryWaitEndsAtOnceOnAStop) {
  struct Case {
    const char* name;
    // arrange brings about the condition that makes the call in act block.
    void (*arrange)(testing::FakeSerialDevice&, testing::FakeClock&);
    void (*act)(CatLink&);
  };
  const Case cases[] = {
      {"DSR at open", [](auto& device, auto&) { device.setLines(true, false); }, [](CatLink& l) { l.openLink(); }},
      {"CTS before a byte", [](auto& device, auto&) { device.setLines(false, true); },
       [](CatLink& l) {
         const std::uint8_t b[] = {0x01};
         l.sendBytes(b);
       }},
      {"room in the transmit buffer",
       [](auto& device, auto& clock) { device.refuseWritesUntil(clock.nowMs() + 60000); },
       [](CatLink& l) {
         // 600 bytes do not fit into the transmit buffer of 512, so the send has to wait for room
         // while the driver takes nothing.
         const std::vector<std::uint8_t> b(600, 0x01);
         l.sendBytes(b);
       }},
      {"a byte to read", [](auto&, auto&) {}, [](CatLink& l) { l.readByte(); }},
      {"the line to carry what was sent", [](auto&, auto&) {},
       [](CatLink& l) {
         // 100 bytes of 11 bits take about 229 ms at 4800 bit/s, far more than the 20 ms allowed
         // below.
         const std::vector<std::uint8_t> b(100, 0x01);
         l.sendBytes(b);
         l.waitForLine();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppableLine line;
    // std::tie makes a tuple of references, so these names are the members of line itself and not
    // copies.
    auto [clock, device, stop, link] = std::tie(line.clock, line.device, line.stop, line.link);
    // The other cases need an open link, and it has to be opened before arrange takes lines down.
    // The first case tests the open itself.
    if (std::string_view(c.name) != "DSR at open") link.openLink();
    c.arrange(device, clock);
    // Set after the opening, which would otherwise end on the stop before the wait under test is
    // reached.
    stop.signal_ = SIGTERM;
    const std::int64_t start = clock.nowMs();
    int caught = 0;
    try {
      c.act(link);
    } catch (const StopRequested& requested) {
      caught = requested.signal;
    }
    EXPECT_EQ(caught, SIGTERM);
    EXPECT_LT(clock.nowMs() - start, 20);
  }
}

// The quiet counts from the line end: with 30 ms gone, closing waits for the remainder. A stop
// does not shorten this wait, unlike those in the test above, and without a line end there is
// none.
TEST(CatLinkClose, TheRestOfTheQuietAfterALineEndIsKeptBeforeThePortIsLetGo) {
  struct Case {
    const char* name;
    bool lineEnd;
    int stopSignal;
    std::int64_t waitedMs;
  };
  const Case cases[] = {
      {"after a line end", true, 0, line::kLineEndQuietMs - 30},
      {"after a line end, on a stop signal", true, SIGTERM, line::kLineEndQuietMs - 30},
      {"no line end sent", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppableLine line;
    auto [clock, device, stop, link] = std::tie(line.clock, line.device, line.stop, line.link);
    link.openLink();
    const std::uint8_t mode[] = {0x00, 0x00, 0x00, 0x01, 0x0C};
    link.sendBytes(mode);
    if (c.lineEnd) link.endLine();
    clock.advance(30);
    // The stop comes after the bytes and the line end, since a send could end on it.
    stop.signal_ = c.stopSignal;
    const std::int64_t start = clock.nowMs();
    link.closeLink();
    EXPECT_EQ(clock.nowMs() - start, c.waitedMs);
    EXPECT_EQ(device.closes(), 1);
  }
}

// ---- sending ----

TEST_F(CatLinkTest, BytesPassUntranslatedAndNothingIsAdded) {
  link.openLink();
  send({0x00, 0x08, 0x09, 0x0A, 0x0D, 0x1A});
  link.endLine();
  // The 0x0D inside the data is passed on like any other byte; the last one comes from endLine.
  EXPECT_EQ(device.written(), (Bytes{0x00, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x0D}));

  device.clearWritten();
  Bytes every;
  // 300 values cut down to a byte give 0 to 255 and then 0 to 43, so each byte value is sent at
  // least once and the length passes 255.
  for (int value = 0; value < 300; ++value) every.push_back(static_cast<std::uint8_t>(value));
  send(every);  // more than 255 without a line end: none inserted
  EXPECT_EQ(device.written(), every);
}

TEST_F(CatLinkTest, WaitForLineLastsTheLineTimeOfWhatWasSent) {
  link.openLink();
  send(Bytes(10, 0x01));
  // The line time runs from the send and not from the call to waitForLine: 110 bits at 4800 bit/s
  // are 22.9 ms, rounded up to 23, of which 5 have gone by.
  clock.advance(5);
  std::int64_t start = clock.nowMs();
  link.waitForLine();
  EXPECT_EQ(elapsedSince(start), 23 - 5);  // 10 bytes of 11 bits at 4800 bit/s
  // Once that time has been waited out nothing is owed, and a second call returns at once.
  start = clock.nowMs();
  link.waitForLine();
  EXPECT_EQ(elapsedSince(start), 0);
}

TEST_F(CatLinkTest, EndLineIsOneCarriageReturn) {
  link.openLink();
  link.endLine();
  EXPECT_EQ(device.written(), Bytes{0x0D});
}

// The quiet is owed by the first send after a line end and is reduced by whatever time has passed
// since. Frames that follow each other without a line end owe nothing.
TEST_F(CatLinkTest, FrameAfterALineEndWaitsForTheReceiverToEndItsFrame) {
  struct Case {
    const char* name;
    bool lineEndFirst;
    bool reopen;                       // a close and an open between the two sends
    std::int64_t idleMs;               // time passing between them
    std::int64_t waitedMs;             // what the second send then waits
    std::size_t pendingAtLineEnd = 0;  // bytes the driver still holds, the line end among them
  };
  const Case cases[] = {
      {"straight after the line end", true, false, 0, line::kLineEndQuietMs},
      {"after a reopen: the close kept the quiet", true, true, 30, 0},
      {"quiet long enough already", true, false, line::kLineEndQuietMs, 0},
      {"frames without a line end go back to back", false, false, 0, 0},
      // A frame and the mode frame with its line end: 11 bytes, 26 ms on the line.
      {"behind bytes still in the driver", true, false, 0, line::kLineEndQuietMs + 26, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeClock caseClock;
    testing::FakeSerialDevice caseDevice{caseClock};
    CatLink caseLink{caseDevice, caseClock, trace, line::kLineSettings};
    caseLink.openLink();
    caseLink.sendBytes(Bytes{0x00, 0x00, 0x00, 0x01, 0x0C});
    // The driver reports these bytes for 1 ms only, so the longer wait comes from their number: 11
    // bytes of 11 bits are 121 bits, or 25.2 ms, rounded up to 26. The quiet begins when the last
    // of them has left.
    caseDevice.setOutputPendingUntil(caseClock.nowMs() + 1, c.pendingAtLineEnd);
    if (c.lineEndFirst) caseLink.endLine();
    if (c.reopen) {
      // The close itself waits out the quiet, so the reopened link owes nothing and its first
      // frame goes at once.
      caseLink.closeLink();
      caseLink.openLink();
    }
    caseClock.advance(c.idleMs);
    const std::int64_t start = caseClock.nowMs();
    caseLink.sendBytes(Bytes{0x00, 0x00, 0x00, 0x01, 0x04});
    EXPECT_EQ(caseClock.nowMs() - start, c.waitedMs);
    const std::int64_t again = caseClock.nowMs();
    caseLink.sendBytes(Bytes{0x00, 0x00, 0x00, 0x00, 0x04});  // the wait is once per line end
    EXPECT_EQ(caseClock.nowMs() - again, 0);
  }
}

// Both CTS and DSR have to be up before a byte goes out. The limit of 1000 ms is inclusive: a line
// that rises at 1000 is in time, at 1001 it is late.
TEST_F(CatLinkTest, ByteWaitsForTheHandshake) {
  struct Case {
    const char* name;
    bool cts, dsr;
    std::int64_t upAfterMs;  // -1: stays down
    int error;
  };
  const Case cases[] = {
      {"CTS up in time", false, true, 500, 0},
      {"CTS up at the limit", false, true, 1000, 0},
      {"DSR up in time", true, false, 999, 0},
      {"CTS never", false, true, -1, err::kDeviceTimeout},
      {"CTS too late", false, true, 1001, err::kDeviceTimeout},
      {"DSR never", true, false, -1, err::kDeviceTimeout},
      {"both never", false, false, -1, err::kDeviceTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeClock caseClock;
    testing::FakeSerialDevice port(caseClock);
    CatLink caseLink(port, caseClock, trace, line::kLineSettings);
    // Opened while the lines are still up, because the open would itself wait for DSR.
    caseLink.openLink();
    const std::int64_t start = caseClock.nowMs();
    port.setLines(c.cts, c.dsr);
    if (c.upAfterMs >= 0) port.setLinesAt(start + c.upAfterMs, true, true);
    const std::uint8_t byte[] = {0x42};
    EXPECT_EQ(errorOf([&] { caseLink.sendBytes(byte); }), c.error);
    if (c.error != 0) {
      EXPECT_TRUE(port.written().empty());  // the byte was not sent
      EXPECT_EQ(caseClock.nowMs() - start, 1000);
      // A send that times out does not close the link; the caller may try again.
      EXPECT_TRUE(caseLink.isOpen());
    } else {
      EXPECT_EQ(port.written(), Bytes{0x42});
      EXPECT_LT(caseClock.nowMs() - start, c.upAfterMs + 20);
    }
  }
}

TEST_F(CatLinkTest, AFullDriverHoldsBytesInTheTransmitBufferInOrder) {
  link.openLink();
  const std::int64_t start = clock.nowMs();
  device.refuseWritesUntil(start + 300);
  Bytes bytes;
  // Steps of 7 run through all 256 byte values before they repeat, so swapped or missing bytes
  // show up in the comparison.
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  send(bytes);  // 512 wait in the buffer, the rest wait for room
  // The 88 bytes beyond the 512 cannot be placed until the driver takes some, so send cannot
  // return before the 300 ms are over.
  EXPECT_GE(elapsedSince(start), 300);
  EXPECT_EQ(device.written(), bytes);
}

TEST_F(CatLinkTest, AReceiverThatStopsReadingEndsTheSendIn24) {
  link.openLink();
  const std::int64_t start = clock.nowMs();
  // Both handshake lines stay up, so this is the limit for a send that makes no progress and not
  // the one for CTS or DSR.
  device.refuseWritesUntil(start + 60000);  // lines up, nothing leaves
  const Bytes bytes(600, 0x8E);
  EXPECT_EQ(errorOf([&] { send(bytes); }), err::kDeviceTimeout);
  EXPECT_GE(elapsedSince(start), line::kSendTimeoutMs);
  EXPECT_LT(elapsedSince(start), line::kSendTimeoutMs + 20);
  EXPECT_LT(device.waits(), 200);  // waited, did not spin
}

// Queued bytes may also leave during a read, but then too they need CTS. The byte at 200 ms keeps
// readByte waiting well past the 50 ms after which the driver has room.
TEST_F(CatLinkTest, QueuedBytesPauseWhileCtsIsDown) {
  link.openLink();
  const std::int64_t start = clock.nowMs();
  device.refuseWritesUntil(start + 50);
  send({0x01, 0x02, 0x03});  // queued: the driver is full
  device.setLines(false, true);
  device.arrive({0x90}, start + 200);
  EXPECT_EQ(link.readByte(), 0x90);  // the driver has room again, but CTS is down
  EXPECT_TRUE(device.written().empty());
  device.setLines(true, true);
  // The new byte joins the end of the queue, so the three held back go out before it.
  send({0x04});
  EXPECT_EQ(device.written(), (Bytes{0x01, 0x02, 0x03, 0x04}));
}

// ---- closing ----

TEST_F(CatLinkTest, CloseWaitsForTheOutputToLeave) {
  link.openLink();
  const std::int64_t start = clock.nowMs();
  send({0x01, 0x02});
  // The driver still holds both bytes for 300 ms; letting the port go earlier could cut them off.
  device.setOutputPendingUntil(start + 300, 2);
  link.closeLink();
  EXPECT_GE(elapsedSince(start), 300);
  EXPECT_LT(elapsedSince(start), 320);
  EXPECT_FALSE(device.isOpen());
}

// The queued bytes cannot leave with DSR down. Closing tries for about a second, then drops them
// and closes without an error, so a caller that is cleaning up always gets the port released.
TEST_F(CatLinkTest, CloseGivesUpSilentlyWhenALineStaysDown) {
  link.openLink();
  const std::int64_t start = clock.nowMs();
  device.refuseWritesUntil(start + 50);
  send({0x01, 0x02, 0x03});
  device.setLines(true, false);
  EXPECT_EQ(errorOf([&] { link.closeLink(); }), 0);
  EXPECT_GE(elapsedSince(start), 1000);
  EXPECT_LT(elapsedSince(start), 1100);
  EXPECT_TRUE(device.written().empty());  // thrown away
  EXPECT_FALSE(device.isOpen());
  EXPECT_FALSE(link.isOpen());
}

TEST_F(CatLinkTest, CloseOfAGoneDeviceRaisesNothing) {
  link.openLink();
  // With the device gone there is nothing to wait for or send, yet the close still has to release
  // the port.
  device.setGone();
  EXPECT_EQ(errorOf([&] { link.closeLink(); }), 0);
  EXPECT_FALSE(device.isOpen());
}

// ---- receiving ----

TEST_F(CatLinkTest, BytesWaitingAreReadInOrderUntilTheNextClose) {
  link.openLink();
  device.arrive({0x1A, 0x00, 0xFF, 0x0D});
  // Longer than the read timeout of 2000 ms, which counts from the call to readByte and not from
  // the last arrival. 0x1A and 0x00 come through as data and end nothing.
  clock.advance(5000);  // nobody reads meanwhile
  EXPECT_EQ(readAll(4), (Bytes{0x1A, 0x00, 0xFF, 0x0D}));

  device.arrive({0x01, 0x02, 0x03});
  EXPECT_EQ(link.readByte(), 0x01);
  link.closeLink();
  // Opening again starts with an empty receive buffer, so an answer left over from before cannot
  // be taken for a new one.
  link.openLink();
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kDeviceTimeout);  // 0x02 and 0x03 are gone
}

// A byte at 1999 ms is still returned, and silence ends at 2000 ms exactly. The time starts afresh
// with each call.
TEST_F(CatLinkTest, ReadTimesOutAfterTwoSecondsOfSilenceAndNotBefore) {
  link.openLink();
  std::int64_t start = clock.nowMs();
  device.arrive({0x55}, start + 1999);
  EXPECT_EQ(link.readByte(), 0x55);
  EXPECT_EQ(elapsedSince(start), 1999);

  start = clock.nowMs();
  const int waitsBefore = device.waits();
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kDeviceTimeout);
  EXPECT_EQ(elapsedSince(start), 2000);
  EXPECT_LE(device.waits() - waitsBefore, 2);  // one wait for the whole time, not a spin
  EXPECT_TRUE(link.isOpen());
}

// The receive buffer holds 512 bytes. The loss is reported once, before any data; the first 512
// can then be read in order, and the final timeout shows that the last byte was dropped.
TEST_F(CatLinkTest, The513thUnreadByteIsDroppedAndReported69) {
  link.openLink();
  Bytes block;
  for (int i = 0; i < 513; ++i) block.push_back(static_cast<std::uint8_t>(i));
  device.arrive(block);
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kCommunicationBufferOverflow);
  EXPECT_EQ(readAll(512), Bytes(block.begin(), block.begin() + 512));
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kDeviceTimeout);
}

// Two faults are pending at once, a line error and an overflow: 3 bytes and 600 more exceed the
// 512. One report settles both, and the bytes are then read from the first.
TEST_F(CatLinkTest, LineErrorIsReportedFirstAndClearsBothNotes) {
  link.openLink();
  device.arrive({0x10, 0x11});
  device.arriveWithLineError(0x12, clock.nowMs());
  device.arrive(Bytes(600, 0x20));  // overflows too
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kDeviceIoError);
  EXPECT_EQ(link.readByte(), 0x10);  // no 69: the 57 cleared it
  EXPECT_EQ(link.readByte(), 0x11);
  // 0x12 with the top bit set is 0x92, which lets a reader tell the damaged byte from a good one.
  EXPECT_EQ(link.readByte(), 0x92);  // the bad byte stays, top bit set
}

// The bytes received before the overrun are kept and can be read after the error.
TEST_F(CatLinkTest, AnOverrunIsALineError) {
  link.openLink();
  device.arrive({0x33});
  device.overrun();
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kDeviceIoError);
  EXPECT_EQ(link.readByte(), 0x33);
}

TEST_F(CatLinkTest, AGoneDeviceRaises57) {
  link.openLink();
  device.setGone();
  // Raised for reading and for sending alike, each time it is tried. closeLink still works
  // afterwards and releases the port.
  EXPECT_EQ(errorOf([&] { link.readByte(); }), err::kDeviceIoError);
  EXPECT_EQ(errorOf([&] { send({0x01}); }), err::kDeviceIoError);
  link.closeLink();
  EXPECT_FALSE(device.isOpen());
}

}  // namespace
}  // namespace frgcat
