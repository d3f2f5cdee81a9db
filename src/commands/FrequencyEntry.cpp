// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/FrequencyEntry.h"

#include <algorithm>

#include "console/BandLayout.h"
#include "console/PromptedInput.h"
#include "receiver/LinkGuard.h"

namespace frgcat {

namespace {

bool isDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The entry's digits fill the frame's five kHz places, the first of which
// only holds 0 to 2.
constexpr std::uint32_t kEntryDigits = 5;
constexpr std::uint32_t kFirstEntryOverflow = 30000;
constexpr std::uint32_t kTenHzPerKHz = 100;

}  // namespace

std::optional<std::uint32_t> enteredFrequency(std::string_view entry) {
  // Anything else would put four or six bytes on the line, or a frequency
  // other than the one typed, and throw the receiver's framing off.
  if (entry.size() > kEntryDigits || !isDigits(entry)) return std::nullopt;
  std::uint32_t kHz = 0;
  for (char c : entry) kHz = 10 * kHz + static_cast<std::uint32_t>(c - '0');
  if (kHz >= kFirstEntryOverflow) return std::nullopt;
  return kHz * kTenHzPerKHz;
}

void enterFrequency(Console& console, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] {
    console.setPrintWindow(band::kFirstRow, band::kEntryLastRow);
    console.clearWindow();
    std::optional<std::uint32_t> frequency;
    for (;;) {
      console.locate(band::kFirstRow, band::kQuestionColumn);
      frequency = enteredFrequency(inputText(console, "Frequency in KHz"));
      if (frequency) break;
      console.beep();
      console.clearWindow();
    }
    receiver.setFrequency(*frequency);
    console.clearWindow();
  });
}

}  // namespace frgcat
