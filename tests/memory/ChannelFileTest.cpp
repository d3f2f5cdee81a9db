// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockRecords.h"
#include "memory/ChannelFile.h"

namespace frgcat {
namespace {

const std::string kHeader = "channel,frequency_khz,mode,filter,name\n";

TEST(ChannelFile, ReadsGoodRows) {
  struct Case {
    const char* row;
    int channel;
    std::uint32_t frequency;
    // Mode and filter travel together because not each pair exists: narrow is accepted for CW and
    // AM and refused for LSB, USB and FM.
    ModeSetting setting;
    const char* name;
  };
  // Frequencies are held as whole numbers in steps of 10 Hz, so 7050.00 kHz is 705000 and 9410.5,
  // with one decimal, is 941050. An empty filter field reads as wide, and the zero in front of 07
  // is dropped.
  const Case cases[] = {
      {"1,7050.00,LSB,wide,", 1, 705000, {Mode::Lsb, Filter::Wide}, ""},
      {"52,30000,USB,,", 52, 3000000, {Mode::Usb, Filter::Wide}, ""},
      {"07,50,CW,narrow,calling", 7, 5000, {Mode::Cw, Filter::Narrow}, "calling"},
      {"12,9410.5,AM,narrow,\"BBC, evening\"", 12, 941050, {Mode::Am, Filter::Narrow}, "BBC, evening"},
      {"20,29600.01,FM,wide,10 m", 20, 2960001, {Mode::Fm, Filter::Wide}, "10 m"},
      {"VFO,14200.00,USB,wide,", kVfoRow, 1420000, {Mode::Usb, Filter::Wide}, ""},
      {"3 , 6000.00 , AM , wide , \"Radio \"\"X\"\"\"", 3, 600000, {Mode::Am, Filter::Wide}, "Radio \"X\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const ChannelFile file = parseChannelFile(kHeader + c.row + "\n");
    // The problems are compared before the rows, so a refused row prints its reason. The size
    // check after it keeps rows[0] from reading an empty vector.
    ASSERT_EQ(file.problems, std::vector<RowProblem>{});
    ASSERT_EQ(file.rows.size(), 1u);
    EXPECT_EQ(file.rows[0], (ChannelRow{2, c.channel, c.frequency, c.setting, c.name}));
  }
}

TEST(ChannelFile, NamesTheReasonOfEachBadRow) {
  struct Case {
    // A std::string, not a char pointer as in the test above, because one row holds a zero byte
    // that would end a C string early.
    std::string row;
    const char* reason;
  };
  // A value that was understood but lies out of range appears bare, as in channel 53. One that
  // could not be read appears in quotes, as in "vfo". The eleven-digit frequency falls in the
  // second group: it is reported as malformed, not as too high.
  const Case cases[] = {
      {"53,7050.00,LSB,wide,", "channel 53 is not 1 to 52 or VFO"},
      {"0,7050.00,LSB,wide,", "channel 0 is not 1 to 52 or VFO"},
      {"vfo,7050.00,LSB,wide,", "channel \"vfo\" is not 1 to 52 or VFO"},
      {"-1,7050.00,LSB,wide,", "channel \"-1\" is not 1 to 52 or VFO"},
      {",7050.00,LSB,wide,", "channel \"\" is not 1 to 52 or VFO"},
      {"1,31000,LSB,wide,", "frequency 31000 kHz is outside 50 to 30000 kHz"},
      {"1,30000.01,LSB,wide,", "frequency 30000.01 kHz is outside 50 to 30000 kHz"},
      {"1,49.99,LSB,wide,", "frequency 49.99 kHz is outside 50 to 30000 kHz"},
      {"1,7050.001,LSB,wide,", "frequency \"7050.001\" is not kHz with up to two decimals"},
      {"1,7050.,LSB,wide,", "frequency \"7050.\" is not kHz with up to two decimals"},
      {"1,7.05e3,LSB,wide,", "frequency \"7.05e3\" is not kHz with up to two decimals"},
      {"1,+7050,LSB,wide,", "frequency \"+7050\" is not kHz with up to two decimals"},
      {"1,99999999999,LSB,wide,", "frequency \"99999999999\" is not kHz with up to two decimals"},
      {"1,7050,DSB,wide,", "mode \"DSB\" is not LSB, USB, CW, AM or FM"},
      {"1,7050,lsb,wide,", "mode \"lsb\" is not LSB, USB, CW, AM or FM"},
      {"1,7050,AM,medium,", "filter \"medium\" is not wide or narrow"},
      {"1,7050,LSB,narrow,", "LSB has no narrow filter"},
      {"1,7050,USB,narrow,", "USB has no narrow filter"},
      {"1,7050,FM,narrow,", "FM has no narrow filter"},
      {"1,7050,LSB,wide", "4 fields, not the 5 of channel,frequency_khz,mode,filter,name"},
      {"1,7050", "2 fields, not the 5 of channel,frequency_khz,mode,filter,name"},
      {"1,7050,LSB,wide,a,b", "6 fields, not the 5 of channel,frequency_khz,mode,filter,name"},
      {"1,7050,LSB,wide,\"open", "a quoted field is not closed"},
      // Control bytes shown, never cutting the message short.
      {std::string("1\0,7050,LSB,wide,", 17), "channel \"1\\x00\" is not 1 to 52 or VFO"},
      {"1,7050,\x1B[2J,wide,", "mode \"\\x1B[2J\" is not LSB, USB, CW, AM or FM"},
      {"1,7050,AM,wi\x7F\rde,", "filter \"wi\\x7F\\x0Dde\" is not wide or narrow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const ChannelFile file = parseChannelFile(kHeader + c.row + "\n");
    // Comparing the whole vector also proves that a bad row yields exactly one problem, so a
    // second complaint about the same row would fail here.
    EXPECT_EQ(file.problems, (std::vector<RowProblem>{{2, c.reason}}));
  }
}

TEST(ChannelFile, ChecksTheWholeFileAndCountsEveryLine) {
  const ChannelFile file = parseChannelFile(
      "\xEF\xBB\xBF# my plan\r\n"
      "channel,frequency_khz,mode,filter,name\r\n"
      "1,7050.00,LSB,wide,\r\n"
      "\r\n"
      "  # a comment after blanks\n"
      "53,7050.00,LSB,wide,\n"
      "2,9410.00,AM,wide,\n"
      "1,9500.00,AM,wide,\n"
      "VFO,14200.00,USB,wide,\n"
      "VFO,14200.00,USB,wide,\n"
      "3,7050");
  // Parsing goes on after a bad row, so one pass reports them all. A repeated channel or VFO row
  // is named at its second place and points back to the line of the first.
  EXPECT_EQ(file.problems, (std::vector<RowProblem>{
                               {6, "channel 53 is not 1 to 52 or VFO"},
                               {8, "channel 1 is already on line 3"},
                               {10, "the VFO row is already on line 9"},
                               {11, "2 fields, not the 5 of channel,frequency_khz,mode,filter,name"},
                           }));
  // Good rows are kept in file order even when others fail, and of a repeated channel the first
  // stays. A caller therefore has to look at problems before using rows.
  ASSERT_EQ(file.rows.size(), 3u);
  EXPECT_EQ(file.rows[0].line, 3);
  EXPECT_EQ(file.rows[1].channel, 2);
  EXPECT_EQ(file.rows[2].channel, kVfoRow);
}

TEST(ChannelFile, WantsTheHeaderFirst) {
  // A data row in the header's place gives one problem, not a second one for the row itself.
  EXPECT_EQ(parseChannelFile("1,7050.00,LSB,wide,\n").problems,
            (std::vector<RowProblem>{{1, "the first line is not the header channel,frequency_khz,mode,filter,name"}}));
  EXPECT_EQ(parseChannelFile("channel,frequency,mode,filter,name\n").problems,
            (std::vector<RowProblem>{{1, "the first line is not the header channel,frequency_khz,mode,filter,name"}}));
  EXPECT_EQ(parseChannelFile("").problems,
            (std::vector<RowProblem>{{1, "no header channel,frequency_khz,mode,filter,name"}}));
  EXPECT_EQ(parseChannelFile("# only a comment\n").problems,
            (std::vector<RowProblem>{{1, "no header channel,frequency_khz,mode,filter,name"}}));
  // The header passes through the same quoting rules as the rows, so a spreadsheet that quotes
  // each field does no harm.
  EXPECT_TRUE(parseChannelFile("\"channel\",\"frequency_khz\",\"mode\",\"filter\",\"name\"\n").problems.empty());
  // A header alone is a valid file with no rows, not an error.
  const ChannelFile empty = parseChannelFile(kHeader);
  EXPECT_TRUE(empty.problems.empty());
  EXPECT_TRUE(empty.rows.empty());
}

using testing::putRecord;
// Channel records are 5 bytes each and start at byte 14, so channel 1 is at 14, channel 12 at 14 +
// 55 = 69 and channel 52 at 269. The channel has to be 1 to 52, as nothing is checked here.
std::size_t channelOffset(int channel) { return 14 + 5 * static_cast<std::size_t>(channel - 1); }

TEST(ChannelFile, WritesTheChannelsThatHoldARecordAndTheVfo) {
  // Only the channels given a record below may appear in the text; the untouched ones must leave
  // no row.
  StatusBlock block;
  putRecord(block, 9, 1420000, 1, 0);                    // VFO 14200.00 USB
  putRecord(block, channelOffset(1), 705000, 0, 0);      // 7050.00 LSB
  // The narrow flag depends on the mode: 0x40 marks it for AM here, and 0x80 for CW on the next
  // line.
  putRecord(block, channelOffset(12), 941000, 3, 0x40);  // 9410.00 AM narrow
  putRecord(block, channelOffset(30), 5000, 2, 0x80);    // 50.00 CW narrow
  putRecord(block, channelOffset(51), 3000000, 4, 0);    // 30000.00 FM
  putRecord(block, channelOffset(52), 600001, 3, 0);     // 6000.01 AM wide
  const ChannelFileText written = formatChannelFile(block);
  EXPECT_TRUE(written.problems.empty());
  EXPECT_EQ(written.text,
            "channel,frequency_khz,mode,filter,name\n"
            "1,7050.00,LSB,wide,\n"
            "12,9410.00,AM,narrow,\n"
            "30,50.00,CW,narrow,\n"
            "51,30000.00,FM,wide,\n"
            "52,6000.01,AM,wide,\n"
            "VFO,14200.00,USB,wide,\n");
  // What is written reads back as the same channels.
  const ChannelFile read = parseChannelFile(written.text);
  // These have to stop the test on failure, because the loop below dereferences the channel that
  // each row names.
  ASSERT_TRUE(read.problems.empty());
  ASSERT_EQ(read.rows.size(), 6u);
  for (const ChannelRow& row : read.rows) {
    SCOPED_TRACE(row.line);
    // The VFO has a record of its own, apart from the numbered channels, so its row number can't
    // be used for a channel lookup.
    const Record record = row.channel == kVfoRow ? block.vfo() : *block.channel(row.channel);
    EXPECT_EQ(record.frequency, row.frequency);
    EXPECT_EQ(record.setting(), row.setting);
  }
}

TEST(ChannelFile, TheVfoToPutBackIsARowThatLoads) {
  StatusBlock block;
  putRecord(block, 9, 1420000, 1, 0);  // VFO 14200.00 USB
  EXPECT_EQ(formatVfoToPutBack(block).row, "VFO,14200.00,USB,wide,the VFO before the load");
  // From here the block reports memory operation. The row must still carry the VFO's own 14200.00
  // kHz, with the channel only mentioned in the name field.
  block.bytes[0] = 0x02;  // memory operation
  block.bytes[3] = 12;    // on channel 12
  const VfoRowText vfo = formatVfoToPutBack(block);
  EXPECT_EQ(vfo.row, "VFO,14200.00,USB,wide,the VFO before the load (memory operation on channel 12)");
  // The row is meant to be pasted into a file, so the note in its name must not contain anything
  // that breaks the field count.
  const ChannelFile file = parseChannelFile(kHeader + vfo.row + "\n");
  EXPECT_TRUE(file.problems.empty());
  ASSERT_EQ(file.rows.size(), 1u);
  EXPECT_EQ(file.rows[0].frequency, 1420000u);
  // An unknown mode can't be written as a row that loads, so a problem comes back instead.
  putRecord(block, 9, 1420000, 9, 0);
  EXPECT_EQ(formatVfoToPutBack(block).problem, "the VFO: mode byte 9 is not one frgcat knows");
}

TEST(ChannelFile, RefusesRecordsItCouldNotLoadBack) {
  StatusBlock block;
  putRecord(block, 9, 1420000, 9, 0);
  // Frequency 0 with mode byte 1 still counts as a record, so it is refused for its range rather
  // than skipped as an empty channel.
  putRecord(block, channelOffset(4), 0, 1, 0);
  putRecord(block, channelOffset(5), 705000, 0, 0);
  // Each refusal is collected, channels first and the VFO last. Channel 5 is good and adds
  // nothing.
  EXPECT_EQ(formatChannelFile(block).problems,
            (std::vector<std::string>{"channel 4: 0.00 kHz is outside 50 to 30000 kHz",
                                      "the VFO: mode byte 9 is not one frgcat knows"}));
}

TEST(ChannelFile, KilohertzWithTwoDecimals) {
  EXPECT_EQ(formatKilohertz(5000), "50.00");
  // The last two digits are padded: 705005 must give .05, not .5.
  EXPECT_EQ(formatKilohertz(705005), "7050.05");
  EXPECT_EQ(formatKilohertz(3000000), "30000.00");
  // A single decimal stands for tenths, so .5 adds 50 steps of 10 Hz while .05 adds 5.
  EXPECT_EQ(parseKilohertz("7050.5"), 705050u);
  EXPECT_EQ(parseKilohertz("7050.05"), 705005u);
  EXPECT_EQ(parseKilohertz("0050"), 5000u);
  // At least one digit is needed before the point; neither this nor empty text is taken as zero.
  EXPECT_EQ(parseKilohertz(".5"), std::nullopt);
  EXPECT_EQ(parseKilohertz(""), std::nullopt);
}

}  // namespace
}  // namespace frgcat
