// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/LoadPlan.h"

namespace frgcat {
namespace {

using Kind = LoadStep::Kind;

// Plans a load without any receiver: rows parsed from text and a hand-built status block go in,
// and ordered steps come out. Channels are grouped by mode to save mode frames, and the group that
// matches the VFO's final mode goes last. The closing steps depend on how many channels were
// stored, so that a stopped run can restore the VFO too. The last test turns steps into frames,
// words and line time.
std::vector<ChannelRow> rowsOf(const std::string& body) {
  const ChannelFile file = parseChannelFile("channel,frequency_khz,mode,filter,name\n" + body);
  EXPECT_TRUE(file.problems.empty());
  return file.rows;
}

// The frequency goes in low byte first at 9 to 11, with the mode at 12. The flags at 13 are left
// alone, so a VFO built here has a wide filter.
StatusBlock vfoBlock(std::uint32_t frequency, std::uint8_t modeByte, bool memory = false, int channel = 1) {
  StatusBlock block;
  block.bytes[0] = memory ? 0x02 : 0x00;
  block.bytes[3] = static_cast<std::uint8_t>(channel);
  block.bytes[9] = frequency & 0xFF;
  block.bytes[10] = (frequency >> 8) & 0xFF;
  block.bytes[11] = (frequency >> 16) & 0xFF;
  block.bytes[12] = modeByte;
  return block;
}

const char* const kMixed =
    "1,7050.00,LSB,wide,\n"
    "2,14200.00,USB,wide,\n"
    "3,3600.00,LSB,wide,\n"
    "4,9410.00,AM,narrow,\n"
    "5,21200.00,USB,wide,\n";

// Lists channels in the order they are sent, which differs from file order once modes are grouped.
std::vector<int> storedOrder(const LoadPlan& plan) {
  std::vector<int> channels;
  for (const ChannelSteps& c : plan.channels) channels.push_back(c.channel);
  return channels;
}

TEST(LoadPlan, StoresByModeWithOneModeFrameAGroupAndTheVfoModeLast) {
  const StatusBlock block = vfoBlock(1420000, 1);  // VFO operation, USB
  const LoadPlan plan = planLoad(rowsOf(kMixed), &block);
  EXPECT_TRUE(plan.opening.empty());
  // The groups are LSB 1 and 3, USB 2 and 5, and AM narrow 4. The VFO is in USB, so that group
  // moves behind AM narrow.
  EXPECT_EQ(storedOrder(plan), (std::vector<int>{1, 3, 4, 2, 5}));
  EXPECT_EQ(plan.channels[0].steps,
            (std::vector<LoadStep>{{Kind::SetFrequency, 705000}, {Kind::SetMode, 0}, {Kind::Store, 1}}));
  EXPECT_EQ(plan.channels[1].steps, (std::vector<LoadStep>{{Kind::SetFrequency, 360000}, {Kind::Store, 3}}));
  EXPECT_EQ(plan.channels[2].steps,
            (std::vector<LoadStep>{{Kind::SetFrequency, 941000}, {Kind::SetMode, 5}, {Kind::Store, 4}}));
  EXPECT_EQ(plan.channels[3].steps,
            (std::vector<LoadStep>{{Kind::SetFrequency, 1420000}, {Kind::SetMode, 1}, {Kind::Store, 2}}));
  EXPECT_EQ(plan.channels[4].steps, (std::vector<LoadStep>{{Kind::SetFrequency, 2120000}, {Kind::Store, 5}}));
  EXPECT_EQ(plan.channels[2].line, 5);
  // The VFO ends in USB, the last group's mode: no mode frame after a full run.
  EXPECT_EQ(plan.closing(5), (std::vector<LoadStep>{{Kind::SetFrequency, 1420000}}));
  // After two channels the VFO is still in LSB from the first group, so the mode has to be sent.
  EXPECT_EQ(plan.closing(2), (std::vector<LoadStep>{{Kind::SetFrequency, 1420000}, {Kind::SetMode, 1}}));
  EXPECT_EQ(plan.closing(0), (std::vector<LoadStep>{{Kind::SetFrequency, 1420000}, {Kind::SetMode, 1}}));
}

TEST(LoadPlan, FromMemoryOperationOrWithAVfoRowOrWithNothingKnown) {
  const StatusBlock memory = vfoBlock(600000, 3, true, 12);  // on channel 12; the VFO in AM wide
  const LoadPlan fromMemory = planLoad(rowsOf(kMixed), &memory);
  EXPECT_EQ(fromMemory.opening, (std::vector<LoadStep>{{Kind::VfoOperation}}));
  EXPECT_EQ(storedOrder(fromMemory), (std::vector<int>{1, 3, 2, 5, 4}));  // no AM wide group to put last
  // Mode byte 3 without the narrow flag is AM wide, set code 4. The plan's AM channel is narrow,
  // code 5, so the mode frame is still needed before returning to channel 12.
  EXPECT_EQ(fromMemory.closing(5),
            (std::vector<LoadStep>{{Kind::SetFrequency, 600000}, {Kind::SetMode, 4}, {Kind::Recall, 12}}));

  const LoadPlan withVfoRow = planLoad(rowsOf(std::string(kMixed) + "VFO,3700,LSB,wide,\n"), &memory);
  // The file's VFO row, not the block, decides the final mode here: the LSB group goes last and
  // closing sends no mode. The channel to recall still comes from the block.
  EXPECT_EQ(storedOrder(withVfoRow), (std::vector<int>{2, 5, 4, 1, 3}));
  EXPECT_EQ(withVfoRow.closing(5), (std::vector<LoadStep>{{Kind::SetFrequency, 370000}, {Kind::Recall, 12}}));

  // Without a status block the VFO's former state is unknown, so nothing is promised about
  // restoring it.
  const LoadPlan unknown = planLoad(rowsOf(kMixed), nullptr);
  EXPECT_TRUE(unknown.opening.empty());
  EXPECT_FALSE(unknown.end);
  EXPECT_EQ(storedOrder(unknown), (std::vector<int>{1, 3, 2, 5, 4}));
  EXPECT_TRUE(unknown.closing(5).empty());

  // A VFO whose mode byte frgcat cannot name keeps its mode: only the frequency goes back.
  const StatusBlock odd = vfoBlock(600000, 9);
  EXPECT_EQ(planLoad(rowsOf(kMixed), &odd).closing(1), (std::vector<LoadStep>{{Kind::SetFrequency, 600000}}));
}

TEST(LoadPlan, EachStepItsFrameAndItsWords) {
  struct Case {
    LoadStep step;
    CatFrame frame;
    const char* words;
  };
  // The frame's last value tells whether a line end follows, which is so for mode frames only.
  // Frequencies are packed decimal, but channel 52 goes out in binary as 0x34.
  const Case cases[] = {
      {{Kind::VfoOperation}, {0, 0, 0, 0, 0x05, false}, "VFO operation"},
      {{Kind::SetFrequency, 941050}, {0x50, 0x10, 0x94, 0x00, 0x0A, false}, "set frequency 9410.50 kHz"},
      {{Kind::SetMode, 3}, {0, 0, 0, 3, 0x0C, true}, "mode 3 (CW narrow)"},
      {{Kind::SetMode, 6}, {0, 0, 0, 6, 0x0C, true}, "mode 6 (FM)"},
      {{Kind::Store, 52}, {0, 0, 0, 0x34, 0x03, false}, "VFO to channel 52"},
      {{Kind::Recall, 12}, {0, 0, 0, 0x0C, 0x02, false}, "recall channel 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(stepFrame(c.step), c.frame);
    EXPECT_EQ(describeStep(c.step), c.words);
  }
  // 4800 bit/s, 11 bits a byte; 120 ms of quiet after a line end.
  EXPECT_NEAR(lineSeconds({{Kind::SetFrequency, 705000}, {Kind::SetMode, 0}, {Kind::Store, 1}}),
              16 * 11.0 / 4800 + 0.120, 1e-12);
  // 298 bytes of 11 bits at 4800 bit/s take 0.6829 s, hence the tolerance of a millisecond.
  EXPECT_NEAR(statusReadSeconds(), 0.683, 0.001);
}

}  // namespace
}  // namespace frgcat
