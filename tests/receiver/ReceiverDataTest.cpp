// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding what the receiver reports, from literal answers.
#include <gtest/gtest.h>

#include "receiver/ReceiverData.h"

namespace frgcat {
namespace {

// Feeds fixed bytes to the decoders and compares the results with values worked out by hand.
// Record is the common form: a frequency in tens of hertz, a raw mode byte and a flags byte, which
// setting() turns into a mode and a filter. The operating data answer and the status block both
// yield Records, so the mode rules tested first hold for either source. Meter decoding, mode names
// and the tunable range are checked on their own.
TEST(ReadBackMode, ModeByteAndFlagsGiveModeAndFilter) {
  // Narrow has a different flag for each mode: 0x80 for CW, 0x40 for AM. The other mode's flag is
  // ignored, so CW with 0x40 stays wide, and USB and FM stay wide with both set. Mode bytes 5 and
  // 0xFF give no setting.
  struct Case {
    std::uint8_t modeByte, flags;
    std::optional<ModeSetting> setting;
  } cases[] = {
      {0, 0x00, ModeSetting{Mode::Lsb, Filter::Wide}},
      {1, 0xC0, ModeSetting{Mode::Usb, Filter::Wide}},
      {2, 0x00, ModeSetting{Mode::Cw, Filter::Wide}},
      {2, 0x80, ModeSetting{Mode::Cw, Filter::Narrow}},
      {2, 0x40, ModeSetting{Mode::Cw, Filter::Wide}},
      {3, 0x40, ModeSetting{Mode::Am, Filter::Narrow}},
      {3, 0x80, ModeSetting{Mode::Am, Filter::Wide}},
      {4, 0xFF, ModeSetting{Mode::Fm, Filter::Wide}},
      {5, 0x00, std::nullopt},
      {0xFF, 0x00, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.modeByte) << "/" << int(c.flags));
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ((Record{0, c.modeByte, c.flags}.setting()), c.setting);
  }
}

TEST(ReadBackMode, NamesGoBothWays) {
  for (Mode mode : {Mode::Lsb, Mode::Usb, Mode::Cw, Mode::Am, Mode::Fm}) EXPECT_EQ(modeFromName(modeName(mode)), mode);
  EXPECT_EQ(modeName(Mode::Cw), "CW");
  EXPECT_EQ(filterName(Filter::Narrow), "narrow");
  // Matching is exact, with no folding of case and no prefix match.
  EXPECT_EQ(modeFromName("usb"), std::nullopt);
  EXPECT_EQ(modeFromName("AMN"), std::nullopt);
}

TEST(OperatingDataAnswer, DecodesBothRecordsAndTheMemoryFlag) {
  // 14 200.00 kHz USB, then 7 050.00 kHz AM narrow.
  const std::array<std::uint8_t, 19> answer{0x01, 0x11, 0xE0, 0xAA, 0x15, 0x22, 0x33, 0x01, 0x44, 0x00,
                                            0x55, 0xE8, 0xC1, 0x0A, 0x66, 0x77, 0x03, 0x88, 0x40};
  // Byte 0 holds the memory flag; the frequencies start at bytes 2 and 11, low byte first, so E0
  // AA 15 is 0x15AAE0, or 1420000. Bytes that belong to no field, such as 0x11 and 0x22, are
  // nonzero so that a wrong offset shows up.
  const OperatingData data = decodeOperatingData(answer);
  EXPECT_TRUE(data.memoryOperation);
  EXPECT_EQ(data.operating, (Record{1'420'000, 0x01, 0x00}));
  EXPECT_EQ(data.second, (Record{705'000, 0x03, 0x40}));
  EXPECT_EQ(data.second.setting(), (ModeSetting{Mode::Am, Filter::Narrow}));
  std::array<std::uint8_t, 19> vfo = answer;
  vfo[0] = 0x00;
  EXPECT_FALSE(decodeOperatingData(vfo).memoryOperation);
}

TEST(MeterAnswer, TheValueWhenItsFourCopiesAgree) {
  EXPECT_EQ(decodeMeter({0x80, 0x80, 0x80, 0x80, 0x5A}), MeterReading{0x80});
  EXPECT_EQ(decodeMeter({0x00, 0x00, 0x00, 0x00, 0x00}), MeterReading{0x00});
  EXPECT_EQ(decodeMeter({0x80, 0x80, 0x80, 0x81, 0x5A}), std::nullopt);
  // The four copies are the first four bytes; four equal bytes at the end do not count.
  EXPECT_EQ(decodeMeter({0x7F, 0x80, 0x80, 0x80, 0x80}), std::nullopt);
}

TEST(StatusBlockLayout, HeadRecordsAndChannels) {
  StatusBlock status;
  status.bytes[0] = 0x03;  // locked, memory operation
  status.bytes[3] = 17;
  const std::uint8_t operating[] = {0xE0, 0xAA, 0x15, 0x02, 0x80};  // 14 200.00 CW narrow
  const std::uint8_t vfo[] = {0x88, 0x13, 0x00, 0x00, 0x00};        // 50.00 LSB
  const std::uint8_t channel52[] = {0xBF, 0xC6, 0x2D, 0x04, 0x00};  // 29 999.99 FM
  // Records are five bytes each: operating at 4, VFO at 9, then the channels from 14. Channel n
  // starts at 14 + (n - 1) * 5, so channel 52 starts at 269.
  std::copy(std::begin(operating), std::end(operating), status.bytes.begin() + 4);
  std::copy(std::begin(vfo), std::end(vfo), status.bytes.begin() + 9);
  std::copy(std::begin(channel52), std::end(channel52), status.bytes.begin() + 14 + 51 * 5);
  status.bytes[14 + 5 * 1 + 2] = 0x01;  // channel 2: one byte set is not empty

  EXPECT_TRUE(status.dialLocked());
  EXPECT_TRUE(status.memoryOperation());
  EXPECT_EQ(status.currentChannel(), 17);
  EXPECT_EQ(status.operating(), (Record{1'420'000, 0x02, 0x80}));
  EXPECT_EQ(status.vfo(), (Record{5'000, 0x00, 0x00}));
  EXPECT_EQ(status.channel(52), (Record{2'999'999, 0x04, 0x00}));
  EXPECT_EQ(status.channel(2), (Record{65536, 0x00, 0x00}));
  // Channel 1 was left all zero, which means empty; 0 and 53 lie outside the 52 channels and give
  // the same result.
  EXPECT_EQ(status.channel(1), std::nullopt);
  EXPECT_EQ(status.channel(0), std::nullopt);
  EXPECT_EQ(status.channel(53), std::nullopt);

  status.bytes[0] = 0x00;
  EXPECT_FALSE(status.dialLocked());
  EXPECT_FALSE(status.memoryOperation());
}

TEST(Frequency, TunableRangeAndKilohertz) {
  // Values are in tens of hertz, so the range runs from 50 kHz to 30 MHz with both ends included.
  EXPECT_FALSE(isTunable(4'999));
  EXPECT_TRUE(isTunable(5'000));
  EXPECT_TRUE(isTunable(3'000'000));
  EXPECT_FALSE(isTunable(3'000'001));
  EXPECT_EQ(inKilohertz(2'999'999), 29999.99f);
  EXPECT_EQ(inKilohertz(0), 0.0f);
}

}  // namespace
}  // namespace frgcat
