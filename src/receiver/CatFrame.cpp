// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/CatFrame.h"

#include <string>

#include "core/RunTimeError.h"
#include "receiver/BcdPair.h"

namespace frgcat {

namespace frames {

CatFrame setFrequency(std::uint32_t frequency) {
  constexpr std::uint32_t kHighestEncodable = 99'999'999;
  // Without this check the ninth digit would be lost in the % 100 below: 100 000 000 would go out
  // as eight zeros.
  if (frequency > kHighestEncodable)
    throw RunTimeError(err::kIllegalFunctionCall, "frequency " + std::to_string(frequency) + " has more than 8 digits");
  // Two digits at a time, the lowest pair first.
  auto pair = [frequency](std::uint32_t hundredsPlace) { return bcdPair(frequency / hundredsPlace % 100); };
  // 14.125 MHz is 1 412 500 in 10 Hz units and goes out as 00 25 41 01, then the opcode 0A.
  return {pair(1), pair(100), pair(10'000), pair(1'000'000), 0x0A, false};
}

}  // namespace frames

void sendFrame(CatLink& link, const CatFrame& frame) {
  const std::uint8_t bytes[] = {frame.p1, frame.p2, frame.p3, frame.p4, frame.opcode};
  link.sendBytes(bytes);
  if (frame.withLineEnd) link.endLine();
}

}  // namespace frgcat
