// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records written into a status block by hand, at literal offsets, so that a
// test does not lean on the layout table it checks.
#include <cstddef>
#include <cstdint>

#include "receiver/ReceiverData.h"

namespace frgcat::testing {

inline void putRecord(StatusBlock& block, std::size_t offset, std::uint32_t frequency, std::uint8_t mode,
                      std::uint8_t flags) {
  block.bytes[offset] = frequency & 0xFF;
  block.bytes[offset + 1] = (frequency >> 8) & 0xFF;
  block.bytes[offset + 2] = (frequency >> 16) & 0xFF;
  block.bytes[offset + 3] = mode;
  block.bytes[offset + 4] = flags;
}

}  // namespace frgcat::testing
