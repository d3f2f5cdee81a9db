// SPDX-License-Identifier: GPL-3.0-or-later
// Memory channels planned from what is on the air: the filters, a channel a
// frequency, strongest first from a scan, and what finds no channel.
#include <gtest/gtest.h>

#include <string>

#include "schedule/MemoryPlan.h"
#include "schedule/ScheduleFile.h"

namespace frgcat {
namespace {

// Turns one parsed schedule into the hits on air at a fixed moment and checks the memory plan made
// from them. Each test passes the same hits to planMemory with other options and compares the
// channels or their CSV text. Frequencies are whole 10 Hz steps, so 5905 kHz is 590'500.
const UtcMoment kMonday1830 = *utcMomentOn(2026, 12, 28, 18 * 60 + 30);

// Members initialise in the order declared: the rows must be parsed before the index takes them,
// and the index must stand before it is asked for hits.
struct MemoryPlanTest : ::testing::Test {
  ScheduleFile file = parseSchedule(
      "5905;1800-1900;;D;Alpha;D;Eu;;1;;;\n"
      "5905;1830-1930;;D;Alpha;E;Eu;;1;;;\n"  // the same station again: named once
      "5905;1800-1900;;D;Alpha Two;E,F;WAf;;1;;;\n"
      "5925;1800-1900;;F;Bravo, \"the\" one;F;WAf;;1;;;\n"
      "6070;1800-1900;;G;Charlie;E;NAm;USB;1;;;\n"
      "7210;1800-1900;;G;Delta;E;Eu;AM-N site;1;;;\n"
      "9420;1800-1900;;G;Off air;E;Eu;;8;;;\n"
      "9500;1000-1100;;G;Not now;E;Eu;;1;;;\n");
  ScheduleIndex index{file.rows, Season::B};
  std::vector<OnAirHit> hits = index.onAir(kMonday1830);
};

TEST_F(MemoryPlanTest, AChannelAFrequencyByFrequencyNamedFromItsStations) {
  const MemoryPlan plan = planMemory(hits, {});
  EXPECT_EQ(plan.leftOut, 0);
  EXPECT_EQ(channelFileText(plan),
            "channel,frequency_khz,mode,filter,name\n"
            "1,5905.00,AM,wide,Alpha / Alpha Two\n"
            "2,5925.00,AM,wide,\"Bravo, \"\"the\"\" one\"\n"
            "3,6070.00,USB,wide,Charlie\n"
            "4,7210.00,AM,narrow,Delta\n");
}

TEST_F(MemoryPlanTest, TheFiltersAndTheFirstChannel) {
  const auto channels = [&](PlanOptions options) {
    std::string shown;
    for (const PlannedChannel& c : planMemory(hits, options).channels)
      shown += std::to_string(c.channel) + ":" + c.name + ";";
    return shown;
  };
  PlanOptions range;
  // 5900 to 6000 kHz: 5905 and 5925 fall inside, 6070 and 7210 do not.
  range.from = 590'000;
  range.to = 600'000;
  EXPECT_EQ(channels(range), "1:Alpha / Alpha Two;2:Bravo, \"the\" one;");
  PlanOptions english;
  // The row listing "E,F" matches on one entry of its list, while Alpha's German row drops out.
  english.language = "E";
  english.first = 50;
  EXPECT_EQ(channels(english), "50:Alpha Two / Alpha;51:Charlie;52:Delta;");  // by start: 1800, then 1830
  PlanOptions africa;
  africa.target = "WAf";
  africa.language = "F";
  EXPECT_EQ(channels(africa), "1:Alpha Two;2:Bravo, \"the\" one;");
  PlanOptions full;
  // Four frequencies, but channels end at 52: 51 and 52 are filled and two are left out.
  full.first = 51;
  const MemoryPlan plan = planMemory(hits, full);
  EXPECT_EQ(plan.channels.size(), 2u);
  EXPECT_EQ(plan.leftOut, 2);
}

TEST_F(MemoryPlanTest, WithAScanOnlyWhatWasHeardStrongestFirst) {
  PlanOptions options;
  // Both 592'000 and 592'500 lie within reach of 5925, and the stronger reading, 120, counts.
  options.heard = std::map<std::uint32_t, int>{{590'500, 40}, {592'000, 90}, {592'500, 120}, {721'200, 200}};
  options.level = 50;
  const MemoryPlan plan = planMemory(hits, options);
  ASSERT_EQ(plan.channels.size(), 2u);  // 5905 read 40, below the level; 6070 not in the scan
  EXPECT_EQ(plan.channels[0], (PlannedChannel{1, 721'000, "AM", "narrow", "Delta", 200}));  // 7212 within 2.5 kHz
  EXPECT_EQ(plan.channels[1], (PlannedChannel{2, 592'500, "AM", "wide", "Bravo, \"the\" one", 120}));
  // Without tolerance 7212 no longer matches 7210, which leaves 5925 with its exact reading.
  options.tolerance = 0;
  EXPECT_EQ(planMemory(hits, options).channels.size(), 1u);
}

}  // namespace
}  // namespace frgcat
