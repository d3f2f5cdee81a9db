// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the receiver reports, decoded: the mode and filter as it reads them
// back, one record of frequency, mode and flags, the 19-byte operating data,
// the meter and the 292-byte status block with its channel records.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace frgcat {

// Read-back mode codes (0 LSB .. 4 FM). The mode frame sets with other codes:
// see modeSetCode.
enum class Mode : std::uint8_t { Lsb = 0, Usb = 1, Cw = 2, Am = 3, Fm = 4 };
enum class Filter : std::uint8_t { Wide, Narrow };

struct ModeSetting {
  Mode mode = Mode::Lsb;
  Filter filter = Filter::Wide;
  bool operator==(const ModeSetting&) const = default;
};

// "LSB", "USB", "CW", "AM", "FM"; "wide", "narrow".
std::string_view modeName(Mode mode);
std::string_view filterName(Filter filter);
// The inverse of modeName, upper case only; nothing for any other text.
std::optional<Mode> modeFromName(std::string_view name);

// The mode frame's P4 for a setting: 0 LSB, 1 USB, 2 CW wide, 3 CW narrow,
// 4 AM wide, 5 AM narrow, 6 FM (LSB, USB and FM have no narrow filter).
std::uint8_t modeSetCode(ModeSetting setting);

// The lowest and highest frequency the receiver tunes, in 10 Hz units.
inline constexpr std::uint32_t kLowestFrequency = 5'000;       // 50 kHz
inline constexpr std::uint32_t kHighestFrequency = 3'000'000;  // 30 MHz
inline constexpr int kChannelCount = 52;                       // 1-50, and the scan edges 51 and 52

// True for a frequency the receiver can be tuned to; anything else read back
// is a line out of step, not a frequency.
constexpr bool isTunable(std::uint32_t frequency) {
  return frequency >= kLowestFrequency && frequency <= kHighestFrequency;
}
// A frequency in 10 Hz units as kHz: divided in double, then rounded to
// single precision (exact to the 10 Hz below 100 000 kHz).
float inKilohertz(std::uint32_t frequency);

// One record: frequency, mode and flags as the receiver keeps them.
struct Record {
  std::uint32_t frequency = 0;  // 10 Hz units
  std::uint8_t modeByte = 0;
  std::uint8_t flags = 0;
  // The mode and filter the bytes stand for; nothing for an unknown mode byte.
  std::optional<ModeSetting> setting() const;
  bool operator==(const Record&) const = default;
};

// The answer to the operating-data request (19 bytes).
struct OperatingData {
  static constexpr int kSize = 19;
  bool memoryOperation = false;
  Record operating;
  Record second;
  bool operator==(const OperatingData&) const = default;
};

// The meter value, 0 to about 0xF0.
struct MeterReading {
  static constexpr int kSize = 5;
  std::uint8_t value = 0;
  bool operator==(const MeterReading&) const = default;
};

// The 292-byte status block, offsets from 0.
struct StatusBlock {
  static constexpr int kSize = 292;
  std::array<std::uint8_t, kSize> bytes{};

  bool dialLocked() const;
  bool memoryOperation() const;
  int currentChannel() const;
  Record operating() const;
  Record vfo() const;
  // Channel 1 to 52; nothing for an empty channel (five zero bytes).
  std::optional<Record> channel(int number) const;
};

// The answers decoded, as laid out in receiver/AnswerLayout.h. The meter is
// nothing when its copies of the value differ.
OperatingData decodeOperatingData(const std::array<std::uint8_t, OperatingData::kSize>& bytes);
std::optional<MeterReading> decodeMeter(const std::array<std::uint8_t, MeterReading::kSize>& bytes);

}  // namespace frgcat
