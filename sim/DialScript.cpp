// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/DialScript.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>

#include "sim/Kilohertz.h"
#include "sim/TextLines.h"

namespace frgcat::sim {

namespace {
// Turns the operator's text into timed steps, either a whole script at once or a single control
// line that carries no time. Both ways in share parseAction, which reads the words after the time;
// the script reader alone parses the time and fills it in afterwards. Failures travel as text
// beside an empty result, and the first bad script line ends the reading. At this limit the time
// is 10^15 ns, far inside an int64.
constexpr std::int64_t kMaxSeconds = 1'000'000;

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "2", "0.5", "12.250000" as nanoseconds.
std::optional<std::int64_t> parseSeconds(std::string_view text) {
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // A digit is needed on both sides of the point, so ".5" and "2." are refused. Seven digits at
  // most, leading zeros included, keep from_chars from overflowing, which is why its result goes
  // unchecked.
  if (!allDigits(whole) || whole.size() > 7) return std::nullopt;
  if (point != std::string_view::npos && (!allDigits(fraction) || fraction.size() > 6)) return std::nullopt;
  std::int64_t seconds = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  if (seconds > kMaxSeconds) return std::nullopt;
  std::int64_t ns = seconds * 1'000'000'000;
  // The first decimal is worth 10^8 ns and each further one a tenth of that: "0.25" adds
  // 200,000,000 and 50,000,000.
  std::int64_t scale = 100'000'000;
  for (char c : fraction) {
    ns += (c - '0') * scale;
    scale /= 10;
  }
  return ns;
}

ParsedScript failure(int line, const std::string& reason) {
  // The empty list drops the steps of the good lines before this one.
  return {{}, "line " + std::to_string(line) + ": " + reason};
}
}  // namespace

std::optional<std::uint8_t> parseMeterValue(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    // from_chars takes no 0x prefix itself, even in base 16.
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The end test refuses trailing characters, as in "12a"; a bare "0x" fails as empty.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

namespace {
// "KHZ", "meter VALUE", "audio on|off" or "lock on|off": what the operator does, from the words after the
// time. The step's time is left 0. Nothing and an empty error when the words
// have neither shape.
std::optional<ScriptStep> parseAction(std::span<const std::string_view> w, std::string& error) {
  // A keyword without its value must not be reported as a bad frequency; it falls through with
  // error empty, and the caller lists the accepted shapes.
  if (w.size() == 1 && w[0] != "meter" && w[0] != "audio" && w[0] != "lock") {
    const auto frequency = parseKilohertz(w[0]);
    if (frequency) return ScriptStep{0, ScriptStep::Kind::Dial, *frequency};
    error = "bad frequency " + std::string(w[0]) + " (kHz, 50 to 30000, up to two decimals)";
  } else if (w.size() == 2 && w[0] == "meter") {
    const auto value = parseMeterValue(w[1]);
    if (value) return ScriptStep{0, ScriptStep::Kind::Meter, *value};
    error = "bad meter value " + std::string(w[1]) + " (0 to 255)";
  } else if (w.size() == 2 && w[0] == "audio") {
    if (w[1] == "on" || w[1] == "off") return ScriptStep{0, ScriptStep::Kind::Audio, w[1] == "on" ? 1u : 0u};
    error = "bad audio step " + std::string(w[1]) + " (on or off)";
  } else if (w.size() == 2 && w[0] == "lock") {
    if (w[1] == "on" || w[1] == "off") return ScriptStep{0, ScriptStep::Kind::Lock, w[1] == "on" ? 1u : 0u};
    error = "bad lock step " + std::string(w[1]) + " (on or off)";
  }
  return std::nullopt;
}
}  // namespace

ParsedScript parseDialScript(std::string_view text) {
  ParsedScript script;
  for (const TextLine& line : meaningfulLines(text)) {
    const std::vector<std::string_view> w = words(line.text);
    const auto at = parseSeconds(w[0]);
    if (!at) return failure(line.number, "bad time " + std::string(w[0]) + " (seconds from start)");
    // Equal times pass, so several steps can share a moment and keep their order in the text.
    if (!script.steps.empty() && *at < script.steps.back().atNs)
      return failure(line.number, "time " + std::string(w[0]) + " is before the line above");
    std::string error;
    auto step = parseAction(std::span(w).subspan(1), error);
    if (!step)
      return failure(line.number, error.empty() ? "expected \"SECONDS KHZ\", \"SECONDS meter VALUE\", \"SECONDS audio "
                                                  "on|off\" or \"SECONDS lock on|off\""
                                                : error);
    step->atNs = *at;
    script.steps.push_back(*step);
  }
  return script;
}

ParsedControl parseControlLine(std::string_view line) {
  ParsedControl result;
  const std::vector<std::string_view> w = words(line);
  // A blank line gives no words and ends in the general message below.
  result.step = parseAction(w, result.error);
  if (!result.step && result.error.empty())
    result.error = "expected \"KHZ\", \"meter VALUE\", \"audio on|off\" or \"lock on|off\"";
  return result;
}

}  // namespace frgcat::sim
