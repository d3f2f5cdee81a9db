// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/MemoryPlan.h"

#include <algorithm>
#include <charconv>

#include "sim/SimOptions.h"
#include "sim/TextLines.h"
#include "sim/model/ModeCodes.h"

namespace frgcat::sim {

namespace {
constexpr int VfoRow = 0;

// The first four fields and the rest (the name, which may hold commas).
std::optional<std::vector<std::string_view>> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (int i = 0; i < 4; ++i) {
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    out.push_back(trimmed(line.substr(0, comma)));
    line.remove_prefix(comma + 1);
  }
  out.push_back(trimmed(line));
  return out;
}

std::optional<int> parseChannel(std::string_view text) {
  if (text == "VFO") return VfoRow;
  int channel = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), channel);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!ReceiverState::isValidChannel(channel)) return std::nullopt;
  return channel;
}

ParsedPlan failure(int line, const std::string& reason) { return {{}, "line " + std::to_string(line) + ": " + reason}; }
}  // namespace

ParsedPlan parseMemoryPlan(std::string_view text) {
  const std::vector<TextLine> lines = meaningfulLines(text);
  if (lines.empty()) return {{}, "no header \"" + std::string(MemoryPlanHeader) + "\""};
  if (trimmed(lines.front().text) != MemoryPlanHeader)
    return failure(lines.front().number, "the header must be \"" + std::string(MemoryPlanHeader) + "\"");
  ParsedPlan result;
  std::vector<int> seen;
  for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
    const auto f = fields(line->text);
    if (!f) return failure(line->number, "short row: five fields needed");
    const std::vector<std::string_view>& row = *f;
    const auto channel = parseChannel(row[0]);
    if (!channel) return failure(line->number, "bad channel " + std::string(row[0]) + " (1 to 52 or VFO)");
    if (std::find(seen.begin(), seen.end(), *channel) != seen.end())
      return failure(line->number, "channel " + std::string(row[0]) + " given twice");
    seen.push_back(*channel);
    const auto frequency = parseKilohertz(row[1]);
    if (!frequency)
      return failure(line->number, "bad frequency " + std::string(row[1]) + " (kHz, 50 to 30000, up to two decimals)");
    if (!setCodeFor(row[2], "wide")) return failure(line->number, "unknown mode " + std::string(row[2]));
    if (row[3] != "wide" && row[3] != "narrow") return failure(line->number, "unknown filter " + std::string(row[3]));
    const auto code = setCodeFor(row[2], row[3]);
    if (!code) return failure(line->number, std::string(row[2]) + " has no narrow filter");
    const ChannelRecord record{*frequency, *code};
    if (*channel == VfoRow) result.plan.vfo = record;
    else result.plan.channels.emplace_back(*channel, record);
  }
  return result;
}

void applyMemoryPlan(ReceiverState& state, const MemoryPlan& plan) {
  for (const auto& [channel, record] : plan.channels) state.preset(channel, record);
  if (plan.vfo) {
    state.tuneTo(plan.vfo->frequency);
    state.setMode(plan.vfo->mode);
  }
}

}  // namespace frgcat::sim
