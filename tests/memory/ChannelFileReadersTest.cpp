// SPDX-License-Identifier: GPL-3.0-or-later
// The channel file as frgcat reads it and as the virtual receiver reads it
// with its own reader: every file frgcat loads, the simulator takes with the
// same channels, frequencies and modes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "memory/ChannelFile.h"
#include "sim/MemoryPlan.h"

namespace frgcat {
namespace {

using Channels = std::map<int, std::pair<std::uint32_t, int>>;  // channel (0 the VFO): frequency, set code

Channels asFrgcatReadsIt(const std::string& text) {
  const ChannelFile file = parseChannelFile(text);
  EXPECT_TRUE(file.problems.empty()) << (file.problems.empty() ? "" : file.problems.front().reason);
  Channels channels;
  for (const ChannelRow& row : file.rows) channels[row.channel] = {row.frequency, modeSetCode(row.setting)};
  return channels;
}

Channels asTheSimulatorReadsIt(const std::string& text) {
  const sim::ParsedPlan parsed = sim::parseMemoryPlan(text);
  EXPECT_EQ(parsed.error, "");
  Channels channels;
  for (const auto& [channel, record] : parsed.plan.channels) channels[channel] = {record.frequency, record.mode};
  if (parsed.plan.vfo) channels[kVfoRow] = {parsed.plan.vfo->frequency, parsed.plan.vfo->mode};
  return channels;
}

TEST(ChannelFileReaders, EveryFileFrgcatLoadsTheSimulatorReadsAlike) {
  const std::string header = "channel,frequency_khz,mode,filter,name\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"as saved", header + "1,7050.00,LSB,wide,\n12,9410.00,AM,narrow,\nVFO,14200.00,USB,wide,\n"},
      {"an empty filter is wide", header + "3,3560,CW,,\n4,6000,AM,,\n"},
      {"a byte-order mark", "\xEF\xBB\xBF" + header + "5,7050.5,LSB,wide,\n"},
      {"quoted fields", header + "\"6\",\"6000\",\"AM\",\"narrow\",\"BBC, evening\"\n\"VFO\",\"3700.00\",LSB,,\n"},
      {"a quoted header", "\"channel\",\"frequency_khz\",mode,filter,\"name\"\n7,7100,LSB,wide,\n"},
      {"blanks around fields and the header",
       " channel , frequency_khz ,mode,filter, name\n 8 , 7200.1 , CW , narrow , x\n"},
      {"a name with doubled quotes", header + "9,9000,FM,wide,\"the \"\"big\"\" one\"\n"},
      {"leading zeros", header + "052,0007050.00,USB,wide,\n007,050,LSB,wide,\n"},
      {"CR LF, comments and blank lines", "# plan\r\n" + header + "\r\n  # more\r\n10,29999.99,FM,wide,\r\n"},
      {"the edges", header + "1,50,LSB,wide,\n52,30000,AM,narrow,\n"},
      {"no rows", header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(asTheSimulatorReadsIt(c.text), asFrgcatReadsIt(c.text));
  }
}

// The other way round: a row frgcat refuses, the simulator refuses too, so
// that no plan starts the virtual receiver that frgcat could not load.
TEST(ChannelFileReaders, EveryRowFrgcatRefusesTheSimulatorRefuses) {
  const std::string header = "channel,frequency_khz,mode,filter,name\n";
  const char* const rows[] = {
      "1,6000,AM,wide,BBC, evening",  // an unquoted name with a comma
      "1,6000,AM,wide,x,",            // six fields
      "1,6000,AM,wide,\"x\",y",       // a quoted name, then a sixth field
      "0001,6000,AM,wide,",           // a channel of four digits
      "vfo,6000,AM,wide,",            // the VFO in lower case
      "1,6000,am,wide,",              // a mode in lower case
      "1,6000,USB,narrow,",           // no narrow filter in USB
      "1,6000.,AM,wide,",             // a point without decimals
      "1,6000.123,AM,wide,",          // three decimals
      "1,49.99,AM,wide,",             // below the range
      "1,6000,AM,wide",               // four fields
      "1,6000,AM,wide,\"x",           // a quote not closed
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    const std::string text = header + row + "\n";
    ASSERT_FALSE(parseChannelFile(text).problems.empty());
    EXPECT_NE(sim::parseMemoryPlan(text).error, "");
  }
}

}  // namespace
}  // namespace frgcat
