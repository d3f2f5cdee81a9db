/*
 * Builds the five-byte command for the receiver, four parameters and then the opcode, and hands it
 * to the link in one call, followed by a line end if asked. A typed channel number is first turned
 * into a parameter byte here.
 */
#include "link/CatFrame.h"

#include <cfenv>
#include <cmath>

#include "core/RunTimeError.h"

namespace frgcat {

void sendFrame(CatLink& link, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3, std::uint8_t p4,
               std::uint8_t opcode, bool withLineEnd) {
  const std::uint8_t bytes[] = {p1, p2, p3, p4, opcode};
  link.sendBytes(bytes);
  if (withLineEnd) link.endLine();
}

void sendFrame(CatLink& link, const CatFrame& frame) {
  sendFrame(link, frame.p1, frame.p2, frame.p3, frame.p4, frame.opcode, frame.withLineEnd);
}

namespace {
// Halves go to the even integer whatever rounding mode someone left behind.
double roundHalfEven(double value) {
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  std::fesetround(saved);
  return rounded;
}
}  // namespace

std::uint8_t channelByte(float typed) {
  if (!std::isfinite(typed)) throw RunTimeError(err::Overflow, "channel not a finite number");
  // 2.5 becomes 2 and 3.5 becomes 4.
  const double rounded = roundHalfEven(static_cast<double>(typed));
  // The limits apply to the rounded value: 255.4 passes as 255, 255.5 becomes 256 and is refused.
  // The wider range is tested first, or 40000 would be reported as merely outside 0..255.
  if (rounded < -32768.0 || rounded > 32767.0) throw RunTimeError(err::Overflow, "channel beyond -32768..32767");
  if (rounded < 0.0 || rounded > 255.0) throw RunTimeError(err::IllegalFunctionCall, "channel outside 0..255");
  return static_cast<std::uint8_t>(rounded);
}

}  // namespace frgcat
