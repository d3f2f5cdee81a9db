// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five-byte command frame and the table of every frame frgcat sends.
#include <cstdint>

#include "link/CatLink.h"

namespace frgcat {

struct CatFrame {
  std::uint8_t p1, p2, p3, p4, opcode;
  bool withLineEnd;
  bool operator==(const CatFrame&) const = default;
};

namespace frames {
inline constexpr CatFrame kStatusUpdate{0x00, 0x00, 0x00, 0x00, 0x10, true};
// The short reads go without a line end: the quiet the receiver needs after
// one would hold up the operator's next frame.
inline constexpr CatFrame kOperatingData{0x00, 0x00, 0x00, 0x02, 0x10, false};
inline constexpr CatFrame kMeter{0x00, 0x00, 0x00, 0x00, 0xF7, false};
inline constexpr CatFrame kVfoOperation{0x00, 0x00, 0x00, 0x00, 0x05, false};
inline constexpr CatFrame kDialLock{0x00, 0x00, 0x00, 0x01, 0x04, false};
inline constexpr CatFrame kDialUnlock{0x00, 0x00, 0x00, 0x00, 0x04, false};
inline constexpr CatFrame kUp1MHz{0x00, 0x00, 0x01, 0x00, 0x07, false};
inline constexpr CatFrame kDown1MHz{0x00, 0x00, 0x01, 0x00, 0x08, false};
inline constexpr CatFrame kFineTuningUp{0x00, 0x00, 0x00, 0x00, 0x8E, false};
inline constexpr CatFrame kFineTuningDown{0x00, 0x00, 0x00, 0x01, 0x8E, false};
constexpr CatFrame recallMemoryChannel(std::uint8_t channel) { return {0x00, 0x00, 0x00, channel, 0x02, false}; }
constexpr CatFrame vfoToMemory(std::uint8_t channel) { return {0x00, 0x00, 0x00, channel, 0x03, false}; }
constexpr CatFrame mode(std::uint8_t modeCode) { return {0x00, 0x00, 0x00, modeCode, 0x0C, true}; }
// Eight BCD digits of the frequency in 10 Hz units, two a byte, least
// significant pair first in P1. Raises 5 above 99 999 999 (no ninth digit).
CatFrame setFrequency(std::uint32_t frequency);
}  // namespace frames

// The screen's commands send the status request and the mode frames with
// the line end of the frame table; the memory forms and the network front
// send every frame bare, which also spares the link the quiet after it.
enum class LineEnds { AsInTheFrameTable, None };
constexpr CatFrame asSent(CatFrame frame, LineEnds lineEnds) {
  if (lineEnds == LineEnds::None) frame.withLineEnd = false;
  return frame;
}

// The five bytes in order, then 0x0D when the frame has a line end. Raises what
// sendBytes and endLine raise.
void sendFrame(CatLink& link, const CatFrame& frame);

}  // namespace frgcat
