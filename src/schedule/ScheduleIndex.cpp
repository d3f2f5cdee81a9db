// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/ScheduleIndex.h"

#include <algorithm>

namespace frgcat {

namespace {

// Finds the rows on air at a moment, from one list sorted once at construction and a season fixed
// there. Lookup by frequency searches for the lower edge of the tolerance and walks up to the
// upper edge, which works only while the rows stay sorted. Hits point into the index's own rows,
// so the index must outlive them.
void addHit(std::vector<OnAirHit>& hits, const Broadcast& row, const UtcMoment& moment, Season season) {
  const OnAirState state = onAirAt(row, moment, season);
  if (state != OnAirState::Off) hits.push_back({&row, state == OnAirState::Irregular});
}

void join(std::string& into, const std::string& item) {
  if (!into.empty()) into += " / ";
  into += item;
}

}  // namespace

ScheduleIndex::ScheduleIndex(std::vector<Broadcast> rows, Season season) : rows_(std::move(rows)), season_(season) {
  // The sort is stable, so rows with the same frequency and start keep the order they came in.
  std::stable_sort(rows_.begin(), rows_.end(), [](const Broadcast& a, const Broadcast& b) {
    return a.frequency != b.frequency ? a.frequency < b.frequency : a.startMinute < b.startMinute;
  });
}

std::vector<OnAirHit> ScheduleIndex::onAir(std::uint32_t frequency, std::uint32_t tolerance,
                                           const UtcMoment& moment) const {
  // Clamped at 0 because the subtraction is unsigned: 100 - 250 would wrap to a huge number and
  // find no rows.
  const std::uint32_t lowest = frequency > tolerance ? frequency - tolerance : 0;
  auto row = std::lower_bound(rows_.begin(), rows_.end(), lowest,
                              [](const Broadcast& b, std::uint32_t f) { return b.frequency < f; });
  std::vector<OnAirHit> hits;
  for (; row != rows_.end() && row->frequency <= frequency + tolerance; ++row) addHit(hits, *row, moment, season_);
  return hits;
}

std::vector<OnAirHit> ScheduleIndex::onAir(const UtcMoment& moment) const {
  std::vector<OnAirHit> hits;
  for (const Broadcast& row : rows_) addHit(hits, row, moment, season_);
  return hits;
}

OnAirLabel onAirLabel(const std::vector<OnAirHit>& hits) {
  OnAirLabel label;
  for (const OnAirHit& hit : hits) {
    join(label.station, hit.irregular ? hit.row->station + " (irregular)" : hit.row->station);
    join(label.language, hit.row->language);
    join(label.target, hit.row->target);
  }
  return label;
}

}  // namespace frgcat
