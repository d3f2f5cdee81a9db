// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/ReceiverData.h"

#include <algorithm>

#include "receiver/AnswerLayout.h"

namespace frgcat {

namespace {

// The order must follow the values of Mode: modeName indexes this table with the mode, and
// modeFromName turns the index back into one.
constexpr std::string_view kModeNames[] = {"LSB", "USB", "CW", "AM", "FM"};

// Least significant byte first: 94 8D 15 gives 0x158D94 = 1 412 500, which is 14.125 MHz in 10 Hz
// units. The casts widen the bytes before the shifts.
std::uint32_t frequencyAt(const std::uint8_t* bytes) {
  return bytes[0] | (static_cast<std::uint32_t>(bytes[1]) << 8) | (static_cast<std::uint32_t>(bytes[2]) << 16);
}

}  // namespace

std::string_view modeName(Mode mode) { return kModeNames[static_cast<std::size_t>(mode)]; }

std::string_view filterName(Filter filter) { return filter == Filter::Narrow ? "narrow" : "wide"; }

std::optional<Mode> modeFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kModeNames); ++i)
    if (kModeNames[i] == name) return static_cast<Mode>(i);
  return std::nullopt;
}

// These codes must not be mixed with the read-back ones: 3 sets CW narrow here but is read back as
// AM.
std::uint8_t modeSetCode(ModeSetting setting) {
  const bool narrow = setting.filter == Filter::Narrow;
  switch (setting.mode) {
    case Mode::Lsb: return 0;
    case Mode::Usb: return 1;
    case Mode::Cw: return narrow ? 3 : 2;
    case Mode::Am: return narrow ? 5 : 4;
    case Mode::Fm: return 6;
  }
  return 0;
}

float inKilohertz(std::uint32_t frequency) { return static_cast<float>(static_cast<double>(frequency) / 100.0); }

std::optional<ModeSetting> Record::setting() const {
  for (const layout::ReadBackMode& entry : layout::kReadBackModes)
    if (entry.code == modeByte) {
      // Each mode looks only at its own flag: CW with 0x40 set is still wide, since its flag is
      // 0x80. A mode whose narrowFlag is 0 is wide whatever the flags say.
      const bool narrow = entry.narrowFlag != 0 && (flags & entry.narrowFlag) != 0;
      return ModeSetting{entry.mode, narrow ? Filter::Narrow : Filter::Wide};
    }
  return std::nullopt;
}

namespace {

// The offsets count from the record's start, so one function serves both the five-byte and the
// nine-byte records. The caller must make sure the whole record lies within the data.
Record recordAt(const std::uint8_t* start, const layout::RecordLayout& at) {
  return {frequencyAt(start + at.frequency), start[at.mode], start[at.flags]};
}

}  // namespace

OperatingData decodeOperatingData(const std::array<std::uint8_t, OperatingData::kSize>& bytes) {
  using namespace layout::operating;
  // Any nonzero first byte means memory operation. The second record starts at 10, so its flags
  // are at 10 + 8 = 18, the last of the 19 bytes.
  return {bytes[kMemoryFlag] != 0, recordAt(bytes.data() + kOperating, kRecord),
          recordAt(bytes.data() + kSecond, kRecord)};
}

std::optional<MeterReading> decodeMeter(const std::array<std::uint8_t, MeterReading::kSize>& bytes) {
  // Comparing each copy with the first is enough to show that all four agree.
  for (int copy = 1; copy < layout::meter::kCopies; ++copy)
    if (bytes[static_cast<std::size_t>(copy)] != bytes[0]) return std::nullopt;
  return MeterReading{bytes[0]};
}

bool StatusBlock::dialLocked() const { return (bytes[layout::block::kFlags] & layout::block::kLockedFlag) != 0; }

bool StatusBlock::memoryOperation() const { return (bytes[layout::block::kFlags] & layout::block::kMemoryFlag) != 0; }

int StatusBlock::currentChannel() const { return bytes[layout::block::kCurrentChannel]; }

Record StatusBlock::operating() const {
  return recordAt(bytes.data() + layout::block::kOperating, layout::block::kRecord);
}

Record StatusBlock::vfo() const { return recordAt(bytes.data() + layout::block::kVfo, layout::block::kRecord); }

std::optional<Record> StatusBlock::channel(int number) const {
  // Checked before the offset is computed, as other numbers would lead outside the channel
  // records.
  if (number < 1 || number > kChannelCount) return std::nullopt;
  // Channel 1 starts at 14 and channel 52 at 14 + 51 * 5 = 269, so the last record ends at byte
  // 273.
  const int start = layout::block::kChannels + (number - 1) * layout::block::kChannelSize;
  const auto first = bytes.begin() + start;
  // All five bytes must be zero for the channel to count as empty; a zero mode byte alone is LSB.
  if (std::all_of(first, first + layout::block::kChannelSize, [](std::uint8_t b) { return b == 0; }))
    return std::nullopt;
  return recordAt(bytes.data() + start, layout::block::kRecord);
}

}  // namespace frgcat
