// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/MemoryPlan.h"

#include <algorithm>
#include <array>

#include "schedule/OnAirCsv.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

namespace {

// Plans memory channels from the broadcasts on the air and writes them as channel file text.
// planMemory filters the hits, merges those of one frequency into a candidate named after its
// stations, then optionally keeps and ranks the candidates by what was heard. The list is cut to
// the channels available before numbers are given out, so numbering follows the final order.
// channelFileText turns the finished plan into rows.
struct RemarkMode {
  std::string_view word;
  std::string_view mode;
  std::string_view filter;
};
// The first entry found in the remarks wins, whatever the order of words there. A dash doesn't
// split words, so "CW-N" is matched whole and isn't taken for "CW".
constexpr std::array<RemarkMode, 6> kRemarkModes{{
    {.word = "USB", .mode = "USB", .filter = "wide"},
    {.word = "LSB", .mode = "LSB", .filter = "wide"},
    {.word = "CW", .mode = "CW", .filter = "wide"},
    {.word = "FM", .mode = "FM", .filter = "wide"},
    {.word = "AM-N", .mode = "AM", .filter = "narrow"},
    {.word = "CW-N", .mode = "CW", .filter = "narrow"},
}};

// The words of a field, split at blanks, commas, slashes and semicolons.
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(" ,/;\t");
    // A separator at the front, as after "E, F" is cut at its comma, adds no empty word.
    if (end != 0) words.push_back(text.substr(0, end));
    // This must come before remove_prefix: npos + 1 wraps to 0, nothing would be removed and the
    // loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return words;
}

bool hasWord(std::string_view field, std::string_view word) {
  const std::vector<std::string_view> words = wordsOf(field);
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool passes(const Broadcast& row, const PlanOptions& options) {
  // Both limits are inclusive. to is read without a test, so it must be set whenever from is.
  if (options.from && (row.frequency < *options.from || row.frequency > *options.to)) return false;
  if (!options.language.empty() && !hasWord(row.language, options.language)) return false;
  if (!options.target.empty() && !hasWord(row.target, options.target)) return false;
  return true;
}

// The strongest reading within the tolerance, or -1.
int heardAt(const std::map<std::uint32_t, int>& heard, std::uint32_t frequency, std::uint32_t tolerance) {
  int strongest = -1;
  // Frequencies are unsigned, so the lower limit stops at 0 instead of wrapping round to a huge
  // value.
  for (auto it = heard.lower_bound(frequency > tolerance ? frequency - tolerance : 0);
       it != heard.end() && it->first <= frequency + tolerance; ++it)
    strongest = std::max(strongest, it->second);
  return strongest;
}

void takeMode(PlannedChannel& channel, const Broadcast& row) {
  for (const RemarkMode& m : kRemarkModes)
    if (hasWord(row.remarks, m.word)) {
      channel.mode = m.mode;
      channel.filter = m.filter;
      return;
    }
}

}  // namespace

MemoryPlan planMemory(const std::vector<OnAirHit>& hits, const PlanOptions& options) {
  std::vector<PlannedChannel> candidates;  // by frequency, as the hits come
  std::vector<std::string_view> stations;  // those of the last candidate
  for (const OnAirHit& hit : hits) {
    const Broadcast& row = *hit.row;
    if (!passes(row, options)) continue;
    // Only the last candidate is compared, so the hits must arrive with equal frequencies side by
    // side; otherwise a frequency would get two channels.
    if (candidates.empty() || candidates.back().frequency != row.frequency) {
      PlannedChannel channel;
      channel.frequency = row.frequency;
      takeMode(channel, row);
      candidates.push_back(channel);
      // The views point into the rows' own station names, which must stay alive while the plan is
      // made.
      stations.clear();
    }
    // The same station in another span or language is named once.
    if (std::find(stations.begin(), stations.end(), row.station) != stations.end()) continue;
    stations.push_back(row.station);
    PlannedChannel& channel = candidates.back();
    channel.name += (channel.name.empty() ? "" : " / ") + row.station;
  }
  if (options.heard) {
    std::vector<PlannedChannel> heard;
    for (PlannedChannel& channel : candidates) {
      channel.heard = heardAt(*options.heard, channel.frequency, options.tolerance);
      // The first test drops frequencies without a reading (-1) even when the level is negative.
      if (channel.heard >= 0 && channel.heard >= options.level) heard.push_back(channel);
    }
    // Equal readings stay in order of frequency.
    std::stable_sort(heard.begin(), heard.end(),
                     [](const PlannedChannel& a, const PlannedChannel& b) { return a.heard > b.heard; });
    candidates = std::move(heard);
  }
  MemoryPlan plan;
  // Starting at channel 50 leaves 52 - 50 + 1 = 3 channels. A start beyond 53 would go negative
  // and turn into a huge size below, hence the floor of 0.
  const int channelsLeft = std::max(kPlanChannels - options.first + 1, 0);
  const auto room = static_cast<std::size_t>(channelsLeft);
  if (candidates.size() > room) {
    plan.leftOut = static_cast<int>(candidates.size() - room);
    // Drops from the end: the weakest readings after ranking, else the last frequencies.
    candidates.resize(room);
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i].channel = options.first + static_cast<int>(i);
  plan.channels = std::move(candidates);
  return plan;
}

std::string channelFileText(const MemoryPlan& plan) {
  std::string text = "channel,frequency_khz,mode,filter,name\n";
  for (const PlannedChannel& c : plan.channels)
    text += std::to_string(c.channel) + "," + formatKhz(c.frequency) + "," + c.mode + "," + c.filter + "," +
            csvField(c.name) + "\n";
  return text;
}

}  // namespace frgcat
