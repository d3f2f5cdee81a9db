#pragma once
// The receiver's 292-byte status block, positions 1 to 292 in order of arrival.
#include <array>
#include <cstdint>

#include "link/CatLink.h"

namespace frgcat {

struct StatusSnapshot {
  static constexpr int Size = 292;
  std::array<std::uint8_t, Size> bytes{};

  void clear() { bytes.fill(0); }
  std::uint8_t at(int position) const { return bytes[static_cast<std::size_t>(position - 1)]; }
};

// Reopens the link, sends the status-update frame and reads 292 bytes into
// snapshot; the link stays open. Raises what openLink, sendFrame and readByte raise.
void readStatusSnapshot(CatLink& link, StatusSnapshot& snapshot);

}  // namespace frgcat
