// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanStations.h"

#include "schedule/OnAirCsv.h"

namespace frgcat {

// Turns a scan row into the broadcasts on air at its frequency, and their label into CSV text. The
// tolerance chosen here goes into the index lookup of stationsAt().
std::uint32_t toleranceFor(const ScanSchedule& schedule, std::optional<ModeSetting> mode) {
  if (schedule.tolerance) return *schedule.tolerance;
  // A mode that is not known counts as wide.
  const bool wide = !mode || mode->mode == Mode::Am || mode->mode == Mode::Fm;
  return wide ? kWideTolerance : kNarrowTolerance;
}

OnAirLabel stationsAt(const ScanSchedule& schedule, const ScanRow& row, std::optional<ModeSetting> mode,
                      const UtcMoment& moment) {
  if (schedule.index == nullptr) return {};
  return onAirLabel(schedule.index->onAir(row.frequency, toleranceFor(schedule, mode), moment));
}

// An empty label still gives its three commas, so the columns stay in line.
std::string stationFields(const OnAirLabel& label) {
  return "," + csvField(label.station) + "," + csvField(label.language) + "," + csvField(label.target);
}

}  // namespace frgcat
