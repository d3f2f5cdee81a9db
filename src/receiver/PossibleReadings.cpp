// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/PossibleReadings.h"

#include <cstdio>

#include "core/RunTimeError.h"

namespace frgcat {

namespace {

// Reads the operating data or the status block and refuses values the receiver cannot hold. Each
// check returns a text naming the first impossible value, or an empty string when there is none.
// That text decides whether a second read is made and, if that one fails the check too, goes into
// the error raised.
std::string impossibleIn(const Record& record, const std::string& what) {
  // Frequencies count in 10 Hz units, so 710000 is reported as 7100000 Hz.
  if (!isTunable(record.frequency))
    return what + "frequency " + std::to_string(std::uint64_t{record.frequency} * 10) + " Hz";
  if (!record.setting()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", record.modeByte);
    return what + "mode byte " + hex;
  }
  return {};
}

// Only an impossible reading is retried: an error raised by the read itself goes straight to the
// caller.
template <typename Reading, typename Read>
Reading readPossible(Read read) {
  Reading reading = read();
  if (impossibleIn(reading).empty()) return reading;
  reading = read();
  const std::string why = impossibleIn(reading);
  if (why.empty()) return reading;
  throw RunTimeError(err::kDeviceIoError, "the receiver read twice as what it cannot hold: " + why);
}

}  // namespace

std::string impossibleIn(const OperatingData& data) { return impossibleIn(data.operating, ""); }

std::string impossibleIn(const StatusBlock& block) {
  if (std::string why = impossibleIn(block.operating(), ""); !why.empty()) return why;
  if (block.currentChannel() > kChannelCount) return "channel " + std::to_string(block.currentChannel());
  // A channel that yields no record is passed over and does not make the block impossible.
  for (int channel = 1; channel <= kChannelCount; ++channel)
    if (const std::optional<Record> record = block.channel(channel))
      if (std::string why = impossibleIn(*record, "channel " + std::to_string(channel) + " "); !why.empty()) return why;
  return {};
}

OperatingData readPossibleOperatingData(Receiver& receiver) {
  return readPossible<OperatingData>([&] { return receiver.readOperatingData(); });
}

StatusBlock readPossibleStatusBlock(Receiver& receiver) {
  return readPossible<StatusBlock>([&] { return receiver.readStatusBlock(); });
}

}  // namespace frgcat
