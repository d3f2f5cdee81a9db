// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One reading of a scan and its line of CSV. Pure.
#include <cstdint>
#include <optional>
#include <string>

#include "receiver/ReceiverData.h"

namespace frgcat {

struct ScanRow {
  int channel = 0;                     // 1 to 52 in a memory scan; 0 in a sweep
  std::uint32_t frequency = 0;         // 10 Hz units
  std::optional<ModeSetting> setting;  // the channel's; nothing for a mode byte frgcat cannot name
  std::string name;                    // from the channel file given, else empty
  std::uint8_t meter = 0;
  bool operator==(const ScanRow&) const = default;
};

inline constexpr std::string_view kSweepHeader = "frequency_khz,meter,strength_db";
inline constexpr std::string_view kMemoryScanHeader = "channel,frequency_khz,mode,filter,name,meter,strength_db";

// The header and rows end in LF. A sweep's row is frequency, meter and
// strength; a memory scan's has the channel's number, mode, filter and name
// first, the name in quotes when it holds a comma, a quote or blanks at its
// ends.
std::string csvHeader(bool memoryScan);
std::string csvRow(const ScanRow& row, bool memoryScan);

}  // namespace frgcat
