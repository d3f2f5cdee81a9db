// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/ChannelListing.h"

#include <cstdio>

#include "memory/ChannelFile.h"

namespace frgcat {

namespace {

// Mode and filter come from the same mode byte, so when it has no known meaning the filter shows
// as "?" and the mode as "?" with the number.
std::string listingRow(const std::string& channel, const Record& record, bool current) {
  const std::optional<ModeSetting> setting = record.setting();
  const std::string mode = setting ? std::string(modeName(setting->mode)) : "?" + std::to_string(record.modeByte);
  const std::string filter = setting ? std::string(filterName(setting->filter)) : "?";
  char line[96];
  std::snprintf(line, sizeof line, "%7s  %15s  %-4s  %-6s%s", channel.c_str(),
                formatKilohertz(record.frequency).c_str(), mode.c_str(), filter.c_str(), current ? "  current" : "");
  // The filter column is padded to six, which would leave blanks after "wide" on rows not marked
  // current.
  std::string row = line;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row + "\n";
}

}  // namespace

std::string formatChannelListing(const StatusBlock& block) {
  std::string text = "Channel  Frequency (kHz)  Mode  Filter\n";
  // At most one row is marked: in memory operation none is when the current channel holds no
  // record, since empty channels get no row.
  const bool memory = block.memoryOperation();
  for (int channel = 1; channel <= kChannelCount; ++channel)
    if (const std::optional<Record> record = block.channel(channel))
      text += listingRow(std::to_string(channel), *record, memory && block.currentChannel() == channel);
  text += listingRow("VFO", block.vfo(), !memory);
  return text;
}

}  // namespace frgcat
