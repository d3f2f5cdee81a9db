// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MemoryChannels.h"

#include <cfenv>
#include <cmath>

#include "console/BandLayout.h"
#include "console/PromptedInput.h"
#include "core/RunTimeError.h"
#include "receiver/LinkGuard.h"

namespace frgcat {

namespace {
// Halves go to the even integer whatever rounding mode someone left behind.
double roundHalfEven(double value) {
  const int saved = std::fegetround();
  // nearbyint follows the current rounding mode, so the mode is set for this call and then
  // restored: 2.5 gives 2 and 3.5 gives 4.
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  std::fesetround(saved);
  return rounded;
}
}  // namespace

std::uint8_t channelByte(float typed) {
  // NaN compares false with every limit and would pass the range checks below.
  if (!std::isfinite(typed)) throw RunTimeError(err::kOverflow, "channel not a finite number");
  const double rounded = roundHalfEven(static_cast<double>(typed));
  // The limits apply to the rounded value: 32767.5 becomes 32768 and raises 6, 255.5 becomes 256
  // and raises 5, while 255.4 becomes 255 and passes.
  if (rounded < -32768.0 || rounded > 32767.0) throw RunTimeError(err::kOverflow, "channel beyond -32768..32767");
  if (rounded < 0.0 || rounded > 255.0) throw RunTimeError(err::kIllegalFunctionCall, "channel outside 0..255");
  return static_cast<std::uint8_t>(rounded);
}

void storeVfoToMemory(Console& console, Receiver& receiver) {
  console.clearWindow();
  console.locate(band::kFirstRow, band::kQuestionColumn);
  // Asked before withLink, so the link is not held while the operator types; recallChannel keeps
  // its link across the questions.
  const float channel = inputNumber(console, "Channel");
  withLink(receiver, LinkHold::Afresh, [&] { receiver.storeVfoToChannel(channelByte(channel)); });
}

void recallChannel(Console& console, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] {
    for (;;) {
      console.clearWindow();
      console.locate(band::kFirstRow, band::kRecallColumn);
      const float channel = inputNumber(console, "Channel? (ENTER for main menu)");
      // Higher channels are still sent, with a warning bell.
      if (channel > static_cast<float>(kChannelCount)) console.beep();
      // A channel that is no byte throws out of the loop and ends the command. A typed 0 is sent
      // too, since the test for the end comes after.
      receiver.recallChannel(channelByte(channel));
      if (channel == 0.0f) break;
    }
  });
}

}  // namespace frgcat
