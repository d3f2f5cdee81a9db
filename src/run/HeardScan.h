// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The readings of a scan's CSV (a sweep's or a memory scan's, with or
// without the stations' columns): the meter by frequency, the strongest when
// a frequency comes more than once.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace frgcat {

struct HeardScan {
  std::map<std::uint32_t, int> meters;  // 10 Hz units -> 0 to 255
  std::string problem;                  // empty when the text is a scan's CSV; else the line and what is wrong
};

HeardScan parseHeardScan(std::string_view text);

}  // namespace frgcat
