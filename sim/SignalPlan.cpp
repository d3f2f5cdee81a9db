// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SignalPlan.h"

#include <algorithm>
#include <optional>

#include "sim/DialScript.h"
#include "sim/Kilohertz.h"
#include "sim/TextLines.h"

namespace frgcat::sim {

// Reads stations from text lines and picks what the S-meter shows at a frequency. The distance is
// taken larger minus smaller, as the unsigned values would wrap otherwise, and doubled: a station
// at 607000 units with width 1000 is heard at 606500, since 2 * 500 is not above 1000. Overlapping
// stations do not add up; the highest level wins.
std::uint8_t meterAt(const std::vector<Station>& stations, std::uint32_t frequency, std::uint8_t plain) {
  std::optional<std::uint8_t> strongest;
  for (const Station& s : stations) {
    // Twice the distance against the width: a span with an odd number of 10 Hz units stays exact.
    const std::uint64_t twiceOff =
        2 * static_cast<std::uint64_t>(frequency > s.frequency ? frequency - s.frequency : s.frequency - frequency);
    if (twiceOff <= s.width && (!strongest || s.level > *strongest)) strongest = s.level;
  }
  return strongest.value_or(plain);
}

ParsedSignals parseSignals(std::string_view text) {
  ParsedSignals parsed;
  for (const TextLine& line : meaningfulLines(text)) {
    const std::vector<std::string_view> w = words(line.text);
    // Builds a fresh result, so stations read from earlier lines are not handed out with the
    // error.
    const auto fail = [&](const std::string& reason) {
      return ParsedSignals{{}, "line " + std::to_string(line.number) + ": " + reason};
    };
    if (w.size() != 3) return fail("expected \"FREQUENCY_KHZ WIDTH_KHZ LEVEL\"");
    const auto frequency = parseKilohertz(w[0]);
    if (!frequency) return fail("bad frequency " + std::string(w[0]) + " (kHz, 50 to 30000, up to two decimals)");
    // A width may well be below the 50 kHz a frequency needs, so only zero is refused.
    const auto width = parseKilohertzUnchecked(w[1]);
    if (!width || *width == 0) return fail("bad width " + std::string(w[1]) + " (kHz, more than 0)");
    const auto level = parseMeterValue(w[2]);
    if (!level) return fail("bad level " + std::string(w[2]) + " (0 to 255)");
    parsed.stations.push_back({*frequency, *width, *level});
  }
  return parsed;
}

}  // namespace frgcat::sim
