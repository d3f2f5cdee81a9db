#include "commands/FrequencyEntry.h"

#include <algorithm>
#include <string>

#include "console/PromptedInput.h"
#include "link/BcdPair.h"

namespace frgcat {

namespace {

// "00" before fewer than four characters, then "0" before fewer than five.
std::string zeroFilled(std::string_view entry) {
  std::size_t zeros = entry.size() < 4 ? 2 : 0;
  if (entry.size() + zeros < 5) ++zeros;
  std::string filled(zeros, '0');
  filled.append(entry);
  return filled;
}

bool isDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint8_t bcdByte(std::string_view pair) { return static_cast<std::uint8_t>(encodeBcdPair(pair).at(0)); }

}  // namespace

std::optional<CatFrame> frequencyFrame(std::string_view entry) {
  // Anything else would put four or six bytes on the line, or a frequency
  // other than the one typed, and throw the receiver's framing off.
  if (entry.size() > 5 || !isDigits(entry)) return std::nullopt;
  const std::string filled = zeroFilled(entry);
  const char first = filled.front();
  if (first < '0' || first > '2') return std::nullopt;
  const std::string_view view(filled);
  return frames::setFrequency(bcdByte(view.substr(view.size() - 2)), bcdByte(view.substr(1, 2)),
                              static_cast<std::uint8_t>(first - '0'));
}

void enterFrequency(Program& program) {
  Console& console = program.console;
  program.link.closeLink();
  program.link.openLink();
  console.setPrintWindow(22, 23);
  console.clearWindow();
  std::optional<CatFrame> frame;
  for (;;) {
    console.locate(22, 30);
    frame = frequencyFrame(inputText(console, "Frequency in KHz"));
    if (frame) break;
    console.beep();
    console.clearWindow();
  }
  sendFrame(program.link, *frame);
  console.clearWindow();
  program.link.closeLink();
}

}  // namespace frgcat
