// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stations on the air, for the S-meter: read from a text file of lines
//   FREQUENCY_KHZ WIDTH_KHZ LEVEL
// (6070 10 200: a station on 6070 kHz heard from 6065 to 6075 kHz, the meter
// at 200 there). Frequencies in kHz with up to two decimals, the width more
// than 0, the level 0 to 255 or 0x00 to 0xFF; '#' starts a comment line.
// Where no station is heard the meter reads its plain value. Pure.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frgcat::sim {

struct Station {
  std::uint32_t frequency;  // 10 Hz units
  std::uint32_t width;      // 10 Hz units
  std::uint8_t level;
  bool operator==(const Station&) const = default;
};

struct ParsedSignals {
  std::vector<Station> stations;  // in file order
  std::string error;              // "line 3: ..."; empty when the text is good
};

// Raises nothing: a bad line gives the error and no stations.
ParsedSignals parseSignals(std::string_view text);

// The strongest station whose span (its frequency, half its width either
// side, edges included) holds the frequency; plain when there is none.
std::uint8_t meterAt(const std::vector<Station>& stations, std::uint32_t frequency, std::uint8_t plain);

}  // namespace frgcat::sim
