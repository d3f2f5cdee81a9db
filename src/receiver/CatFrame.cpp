// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/CatFrame.h"

#include <string>

#include "core/RunTimeError.h"
#include "receiver/BcdPair.h"

namespace frgcat {

namespace frames {

CatFrame setFrequency(std::uint32_t frequency) {
  constexpr std::uint32_t kHighestEncodable = 99'999'999;
  if (frequency > kHighestEncodable)
    throw RunTimeError(err::IllegalFunctionCall, "frequency " + std::to_string(frequency) + " has more than 8 digits");
  std::string digits = std::to_string(frequency);
  digits.insert(0, 8 - digits.size(), '0');
  auto pair = [&digits](std::size_t fromRight) {
    return static_cast<std::uint8_t>(encodeBcdPair(std::string_view(digits).substr(6 - 2 * fromRight, 2)).at(0));
  };
  return {pair(0), pair(1), pair(2), pair(3), 0x0A, false};
}

}  // namespace frames

void sendFrame(CatLink& link, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3, std::uint8_t p4, std::uint8_t opcode,
               bool withLineEnd) {
  const std::uint8_t bytes[] = {p1, p2, p3, p4, opcode};
  link.sendBytes(bytes);
  if (withLineEnd) link.endLine();
}

void sendFrame(CatLink& link, const CatFrame& frame) {
  sendFrame(link, frame.p1, frame.p2, frame.p3, frame.p4, frame.opcode, frame.withLineEnd);
}

}  // namespace frgcat
