// SPDX-License-Identifier: GPL-3.0-or-later
// Each operation of the receiver against a fake port: the bytes it puts on
// the line, written out literally, and what it makes of the answers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/RunTimeError.h"
#include "receiver/Receiver.h"
#include "receiver/ReceiverLine.h"
#include "support/ErrorOf.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The last byte of a frame names the operation and the bytes before it carry its argument: 0x10
// after 0x02 asks for the operating data, 0x10 after 0x00 for the status block.
const Bytes kOperatingRequest{0x00, 0x00, 0x00, 0x02, 0x10};
const Bytes kMeterRequest{0x00, 0x00, 0x00, 0x00, 0xF7};

// FakeLine is a base class, so its link is built before the receiver member that needs it.
// GoogleTest builds a new fixture for each test, so the open and close counts and the clock don't
// carry over from one test to the next.
class ReceiverTest : public ::testing::Test, protected testing::FakeLine {
 protected:
  // Inside frgcat the name testing means frgcat::testing; GoogleTest's own namespace needs the
  // leading colons, as in the base class above.
  static int errorOf(const std::function<void()>& action) { return testing::errorOf(action); }

  Receiver receiver{link};
};

TEST_F(ReceiverTest, EachOperationSendsItsFrame) {
  struct Case {
    const char* name;
    std::function<void(Receiver&)> operation;
    Bytes onTheLine;
  };
  // A frequency is counted in steps of 10 Hz and sent as eight decimal digits, two to a byte, the
  // lowest pair first: 5'001 is 00 00 50 01 and goes out as 01 50 00 00. Channel numbers are plain
  // binary instead, so 52 goes out as 0x34. The mode frame has a sixth byte, 0x0D, because this
  // receiver keeps its default line ends.
  const Case cases[] = {
      {"set 14200.00 kHz", [](Receiver& r) { r.setFrequency(1'420'000); }, {0x00, 0x00, 0x42, 0x01, 0x0A}},
      {"set 7050.00 kHz", [](Receiver& r) { r.setFrequency(705'000); }, {0x00, 0x50, 0x70, 0x00, 0x0A}},
      {"set 29999.99 kHz", [](Receiver& r) { r.setFrequency(2'999'999); }, {0x99, 0x99, 0x99, 0x02, 0x0A}},
      {"set 50.01 kHz", [](Receiver& r) { r.setFrequency(5'001); }, {0x01, 0x50, 0x00, 0x00, 0x0A}},
      {"set 0", [](Receiver& r) { r.setFrequency(0); }, {0x00, 0x00, 0x00, 0x00, 0x0A}},
      {"set the highest eight digits", [](Receiver& r) { r.setFrequency(87'654'321); }, {0x21, 0x43, 0x65, 0x87, 0x0A}},
      {"1 MHz up", [](Receiver& r) { r.stepMegahertz(Direction::Up); }, {0x00, 0x00, 0x01, 0x00, 0x07}},
      {"1 MHz down", [](Receiver& r) { r.stepMegahertz(Direction::Down); }, {0x00, 0x00, 0x01, 0x00, 0x08}},
      {"fine up", [](Receiver& r) { r.fineStep(Direction::Up); }, {0x00, 0x00, 0x00, 0x00, 0x8E}},
      {"fine down", [](Receiver& r) { r.fineStep(Direction::Down); }, {0x00, 0x00, 0x00, 0x01, 0x8E}},
      {"recall 12", [](Receiver& r) { r.recallChannel(12); }, {0x00, 0x00, 0x00, 0x0C, 0x02}},
      {"VFO to 52", [](Receiver& r) { r.storeVfoToChannel(52); }, {0x00, 0x00, 0x00, 0x34, 0x03}},
      {"VFO operation", [](Receiver& r) { r.vfoOperation(); }, {0x00, 0x00, 0x00, 0x00, 0x05}},
      {"lock", [](Receiver& r) { r.lockDial(); }, {0x00, 0x00, 0x00, 0x01, 0x04}},
      {"unlock", [](Receiver& r) { r.unlockDial(); }, {0x00, 0x00, 0x00, 0x00, 0x04}},
      {"mode code 3", [](Receiver& r) { r.setMode(std::uint8_t{3}); }, {0x00, 0x00, 0x00, 0x03, 0x0C, 0x0D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One device serves the whole table, so without this the comparison would also see the frames
    // of the earlier cases.
    device.clearWritten();
    c.operation(receiver);
    EXPECT_EQ(device.written(), c.onTheLine);
  }
  // The settings the dialogues and the network front choose.
  struct ModeCase {
    const char* name;
    ModeSetting setting;
    Bytes onTheLine;
  };
  // The filter picks between two codes for CW (2 wide, 3 narrow) and AM (4 wide, 5 narrow). LSB,
  // USB and FM are tried with one filter each.
  const ModeCase modes[] = {
      {"LSB", {Mode::Lsb, Filter::Narrow}, {0x00, 0x00, 0x00, 0x00, 0x0C, 0x0D}},
      {"USB", {Mode::Usb, Filter::Wide}, {0x00, 0x00, 0x00, 0x01, 0x0C, 0x0D}},
      {"CW wide", {Mode::Cw, Filter::Wide}, {0x00, 0x00, 0x00, 0x02, 0x0C, 0x0D}},
      {"CW narrow", {Mode::Cw, Filter::Narrow}, {0x00, 0x00, 0x00, 0x03, 0x0C, 0x0D}},
      {"AM wide", {Mode::Am, Filter::Wide}, {0x00, 0x00, 0x00, 0x04, 0x0C, 0x0D}},
      {"AM narrow", {Mode::Am, Filter::Narrow}, {0x00, 0x00, 0x00, 0x05, 0x0C, 0x0D}},
      {"FM", {Mode::Fm, Filter::Wide}, {0x00, 0x00, 0x00, 0x06, 0x0C, 0x0D}},
  };
  for (const ModeCase& m : modes) {
    SCOPED_TRACE(m.name);
    device.clearWritten();
    receiver.setMode(m.setting);
    EXPECT_EQ(device.written(), m.onTheLine);
  }
}

// The memory forms' and the network front's receiver: the same frames, bare.
TEST_F(ReceiverTest, WithoutLineEndsTheStatusRequestAndTheModeFrameGoBare) {
  Receiver bare{link, LineEnds::None};
  // The block's content doesn't matter here, but it must be complete, or the read would raise a
  // timeout before the mode frame is sent.
  device.answer({0x00, 0x00, 0x00, 0x00, 0x10}, Bytes(StatusBlock::kSize, 0x00));
  bare.readStatusBlock();
  bare.setMode(std::uint8_t{3});
  EXPECT_EQ(device.written(), (Bytes{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x03, 0x0C}));
}
TEST_F(ReceiverTest, AnOpenLinkStaysOpenAndAClosedOneIsOpenedForTheFrameAlone) {
  receiver.vfoOperation();
  EXPECT_EQ(device.opens(), 1);
  EXPECT_EQ(device.closes(), 1);
  EXPECT_FALSE(receiver.isOpen());

  receiver.reopen();
  receiver.lockDial();
  receiver.unlockDial();
  // The counts run on from the first half: one open for the VFO frame and one for reopen, so the
  // two lock frames added none.
  EXPECT_EQ(device.opens(), 2);
  EXPECT_TRUE(receiver.isOpen());
  EXPECT_EQ(device.written(),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04}));
}

TEST_F(ReceiverTest, TheDialLockIsKnownFromWhatWasSentOrReadForAWhile) {
  EXPECT_EQ(receiver.knownDialLock(1000), std::nullopt);
  receiver.lockDial();
  EXPECT_EQ(receiver.knownDialLock(1000), true);
  // The age limit is inclusive: at exactly 1000 ms the state is still known, and one millisecond
  // more makes it unknown.
  clock.advance(1000);
  EXPECT_EQ(receiver.knownDialLock(1000), true);
  clock.advance(1);
  EXPECT_EQ(receiver.knownDialLock(1000), std::nullopt);
  Bytes block(StatusBlock::kSize, 0x00);  // the lock flag down
  device.answer({0x00, 0x00, 0x00, 0x00, 0x10}, block);
  receiver.readStatusBlock();
  receiver.close();
  // False and unknown are different answers here: the block said unlocked, and closing the link
  // doesn't forget it.
  EXPECT_EQ(receiver.knownDialLock(1000), false);
  receiver.reopen();
  // The state known just before is a fresh false, so the nullopt below can come only from the
  // failed frame and not from age.
  device.setGone();
  EXPECT_EQ(errorOf([&] { receiver.lockDial(); }), err::kDeviceIoError);
  EXPECT_EQ(receiver.knownDialLock(1000), std::nullopt) << "a lock frame that failed leaves it unknown";
}

// Four bytes hold eight decimal digits, so 99'999'999 is the most a frame can carry. The check
// comes before the link is opened, hence no open is counted.
TEST_F(ReceiverTest, AFrequencyOfNineDigitsIsRefusedBeforeAnyByte) {
  EXPECT_EQ(errorOf([&] { receiver.setFrequency(100'000'000); }), err::kIllegalFunctionCall);
  EXPECT_TRUE(device.written().empty());
  EXPECT_EQ(device.opens(), 0);
}

TEST_F(ReceiverTest, ALinkErrorClosesALinkOpenedForTheOperation) {
  device.setLines(false, true);  // DSR opens the link; CTS down holds every byte
  EXPECT_EQ(errorOf([&] { receiver.vfoOperation(); }), err::kDeviceTimeout);
  EXPECT_FALSE(receiver.isOpen());
}

// 14 200.00 kHz USB in memory operation, the second record 7 050.00 kHz AM narrow.
const Bytes kOperatingAnswer{0x01, 0x11, 0xE0, 0xAA, 0x15, 0x22, 0x33, 0x01, 0x44, 0x00,
                             0x55, 0xE8, 0xC1, 0x0A, 0x66, 0x77, 0x03, 0x88, 0x40};

TEST_F(ReceiverTest, OperatingDataIsReadAndDecoded) {
  device.answer(kOperatingRequest, kOperatingAnswer);
  const OperatingData data = receiver.readOperatingData();
  EXPECT_EQ(device.written(), kOperatingRequest);
  EXPECT_TRUE(data.memoryOperation);
  // The frequency in an answer is binary, low byte first, unlike the decimal digits of a set
  // frame: E0 AA 15 is 0x15AAE0, or 1'420'000.
  EXPECT_EQ(data.operating, (Record{1'420'000, 0x01, 0x00}));
  // The second record starts at byte 10, nine bytes after the first, with the same layout:
  // frequency at offsets 1 to 3, mode at 6, flags at 8. Its mode byte isn't a setMode code: 3 with
  // flag 0x40 is AM narrow here, while setMode's 3 is CW narrow.
  EXPECT_EQ(data.second, (Record{705'000, 0x03, 0x40}));
  EXPECT_FALSE(receiver.isOpen());  // opened for the read alone
  EXPECT_EQ(device.opens(), 1);

  receiver.reopen();
  receiver.readOperatingData();
  EXPECT_TRUE(receiver.isOpen());
}

TEST_F(ReceiverTest, MeterIsReadAndItsCopiesMustAgree) {
  receiver.reopen();
  device.answer(kMeterRequest, {0x80, 0x80, 0x80, 0x80, 0x5A});
  EXPECT_EQ(receiver.readMeter(), MeterReading{0x80});
  EXPECT_EQ(device.written(), kMeterRequest);

  testing::FakeSerialDevice other{clock};
  CatLink otherLink{other, clock, trace, line::kLineSettings};
  Receiver disagreeing{otherLink};
  // One copy of the four is off by one, which is enough to refuse the reading. The fifth byte is
  // not compared with them, as the accepted answer above shows.
  other.answer(kMeterRequest, {0x80, 0x80, 0x7F, 0x80, 0x5A});
  EXPECT_EQ(errorOf([&] { disagreeing.readMeter(); }), err::kDeviceIoError);
  EXPECT_FALSE(disagreeing.isOpen());
}

TEST_F(ReceiverTest, AnIncompleteAnswerEndsInDeviceTimeoutWithinItsBound) {
  struct Case {
    const char* name;
    Bytes request;
    Bytes answer;
    std::function<void(Receiver&)> read;
    int boundMs;
  };
  const Bytes half(kOperatingAnswer.begin(), kOperatingAnswer.begin() + 10);
  const Case cases[] = {
      {"operating data, silent", kOperatingRequest, {}, [](Receiver& r) { r.readOperatingData(); }, 500},
      {"operating data, 10 of 19", kOperatingRequest, half, [](Receiver& r) { r.readOperatingData(); }, 500},
      {"meter, 4 of 5", kMeterRequest, {1, 1, 1, 1}, [](Receiver& r) { r.readMeter(); }, 500},
      {"status block, silent",
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D},
       {},
       [](Receiver& r) { r.readStatusBlock(); },
       2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A device and link for each case keep the bytes of a half answer from reaching the next one.
    testing::FakeSerialDevice quiet{clock};
    CatLink quietLink{quiet, clock, trace, line::kLineSettings};
    Receiver slow{quietLink};
    if (!c.answer.empty()) quiet.answer(c.request, c.answer);
    const std::int64_t start = clock.nowMs();
    EXPECT_EQ(errorOf([&] { c.read(slow); }), err::kDeviceTimeout);
    const std::int64_t took = clock.nowMs() - start;
    // Both limits matter: giving up early would lose slow answers, and the upper one shows that
    // the partial answers of 10 and 4 bytes don't extend the wait.
    EXPECT_GE(took, c.boundMs);
    EXPECT_LE(took, c.boundMs + 20);  // the quiet wait before the request, and no more
  }
}

TEST_F(ReceiverTest, APacedStatusBlockEndsAfterTheWholeBoundNotAfterEveryByte) {
  // A byte every 1.9 s keeps each byte's 2 s bound, but the block would take
  // nine minutes.
  receiver.reopen();
  const std::int64_t start = clock.nowMs();
  // The bytes come at 30, 1930, 3830 and 5730 ms and so on, so the 5 s bound falls between the
  // third and the fourth.
  for (int i = 0; i < 10; ++i) device.arrive({0x11}, start + 30 + 1900 * i);
  EXPECT_EQ(errorOf([&] { receiver.readStatusBlock(); }), err::kDeviceTimeout);
  EXPECT_GE(clock.nowMs() - start, 5000);
  EXPECT_LE(clock.nowMs() - start, 5100);
}

TEST_F(ReceiverTest, BytesStillArrivingBeforeARequestAreThrownAway) {
  receiver.reopen();
  // The tail of an earlier answer, a byte every 2 ms, then the real one.
  for (int i = 0; i < 8; ++i) device.arrive({0xEE}, clock.nowMs() + 2 * i);
  // If the stray bytes were taken as the start of this answer, the frequency would decode as
  // 0xEEEEEE instead of 1'420'000.
  device.answer(kOperatingRequest, kOperatingAnswer);
  const OperatingData data = receiver.readOperatingData();
  EXPECT_EQ(data.operating.frequency, 1'420'000u);
  EXPECT_EQ(device.written(), kOperatingRequest);
  EXPECT_THROW(link.readByte(0), RunTimeError);  // nothing of either left over
}

TEST_F(ReceiverTest, AnAnswerThatComesAfterItsTimeoutIsNotReadAsTheNextOne) {
  receiver.reopen();
  // Ten bytes within the bound, the other nine after it, a byte every 8 ms
  // (a receiver told to pace its answer).
  const std::int64_t start = clock.nowMs();
  device.arrive(Bytes(10, 0x05), start + 30);
  // The late bytes arrive from 510 to 574 ms, after the read has given up. The next request must
  // wait until they have ended, or they would be taken for its answer.
  for (int i = 0; i < 9; ++i) device.arrive({0x05}, start + 510 + 8 * i);
  EXPECT_EQ(errorOf([&] { receiver.readOperatingData(); }), err::kDeviceTimeout);
  device.answer(kOperatingRequest, kOperatingAnswer, line::lineTimeMs(5 + 19));  // at the line's speed
  const OperatingData data = receiver.readOperatingData();
  EXPECT_EQ(data.operating.frequency, 1'420'000u);
  // 510 + 64 is when the last late byte arrives; the silence of five bytes' time is counted from
  // there.
  EXPECT_GE(clock.nowMs() - start, 510 + 64 + line::lineTimeMs(5)) << "the line quiet for a frame's time first";
  EXPECT_THROW(link.readByte(0), RunTimeError);
}

}  // namespace
}  // namespace frgcat
