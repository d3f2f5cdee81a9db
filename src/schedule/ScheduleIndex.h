// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A schedule ordered by frequency, to answer at every point of a scan which
// broadcasts are on air there and then. Pure.
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/Broadcast.h"
#include "schedule/OnAir.h"

namespace frgcat {

struct OnAirHit {
  const Broadcast* row = nullptr;
  bool irregular = false;
};

class ScheduleIndex {
 public:
  ScheduleIndex(std::vector<Broadcast> rows, Season season);

  // The rows within tolerance of frequency (both in 10 Hz units) on air at
  // the moment, by frequency then start time.
  std::vector<OnAirHit> onAir(std::uint32_t frequency, std::uint32_t tolerance, const UtcMoment& moment) const;
  // Every row on air at the moment, in the same order.
  std::vector<OnAirHit> onAir(const UtcMoment& moment) const;

  const std::vector<Broadcast>& rows() const { return rows_; }
  Season season() const { return season_; }

 private:
  std::vector<Broadcast> rows_;
  Season season_;
};

// The station, language and target of the hits, each joined with " / " (an
// irregular row's station marked "(irregular)"); empty for none.
struct OnAirLabel {
  std::string station;
  std::string language;
  std::string target;
};
OnAirLabel onAirLabel(const std::vector<OnAirHit>& hits);

}  // namespace frgcat
