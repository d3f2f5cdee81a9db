// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One encoded 20 ms frame of the receiver's audio, as every page gets it: the
// Opus packet and the wall-clock time its first sample was captured, so that
// a page can tell how far behind the sound card it plays.
#include <cstdint>
#include <vector>

namespace frgcat {

struct AudioFrame {
  std::int64_t captureUs = 0;  // CLOCK_REALTIME, microseconds since the epoch
  std::vector<std::uint8_t> packet;
};

}  // namespace frgcat
