// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stations a scan's rows are heard as, from a broadcast schedule: the
// three columns station,language,target after a row's own, and the station
// by a peak of the picture. Pure.
#include <cstdint>
#include <optional>
#include <string>

#include "receiver/ReceiverData.h"
#include "scan/ScanRow.h"
#include "schedule/ScheduleIndex.h"

namespace frgcat {

struct ScanSchedule {
  const ScheduleIndex* index = nullptr;    // none: rows as without a schedule
  std::optional<std::uint32_t> tolerance;  // nothing: the mode's (10 Hz units)
};

inline constexpr std::string_view kStationColumns = ",station,language,target";

// The tolerance of a mode: wide in AM and FM, narrow in the others.
std::uint32_t toleranceFor(const ScanSchedule& schedule, std::optional<ModeSetting> mode);

// The broadcasts on air at the row's frequency at the moment, in the mode.
OnAirLabel stationsAt(const ScanSchedule& schedule, const ScanRow& row, std::optional<ModeSetting> mode,
                      const UtcMoment& moment);

// ",station,language,target" as CSV fields, for the end of a row.
std::string stationFields(const OnAirLabel& label);

}  // namespace frgcat
