// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/StatusBlock.h"

#include "sim/model/ModeCodes.h"

namespace frgcat::sim {

// Fills zeroed arrays with the receiver's answers. putRecord() writes the records of both the
// status block and the operating data: the caller's subspan says where the record starts, and the
// shape says where each field lies within it.
void putRecord(std::span<std::uint8_t> out, const RecordShape& shape, const ChannelRecord& record) {
  // Low byte first: 1,420,000 is 0x15AAE0 and goes out as E0 AA 15. Three bytes are enough, as the
  // highest frequency is 3,000,000.
  for (std::size_t i = 0; i < 3; ++i) out[shape.frequency + i] = static_cast<std::uint8_t>(record.frequency >> (8 * i));
  const ReadBackMode mode = readBackMode(record.mode);
  out[shape.mode] = mode.mode;
  out[shape.flags] = mode.flags;
}

StatusBlock buildStatusBlock(const ReceiverState& state) {
  StatusBlock block{};
  const std::span<std::uint8_t> bytes(block);
  // The flags are OR-ed in because a locked dial and memory operation can hold at the same time.
  if (state.locked()) block[status::kFlags] |= status::kLockedFlag;
  if (state.operation() == Operation::Memory) block[status::kFlags] |= status::kMemoryFlag;
  block[status::kChannel] = static_cast<std::uint8_t>(state.channel());
  putRecord(bytes.subspan(status::kOperating), kBlockRecord, state.operating());
  putRecord(bytes.subspan(status::kVfo), kBlockRecord, state.vfo());
  // Channel 1 lies at kMemories itself and channel 3 two record sizes further on. An empty channel
  // is skipped and keeps its zero bytes.
  for (int channel = 1; channel <= ReceiverState::kChannelCount; ++channel) {
    if (auto record = state.memory(channel))
      putRecord(bytes.subspan(status::kMemories + static_cast<std::size_t>(channel - 1) * status::kRecordSize),
                kBlockRecord, *record);
  }
  return block;
}

OperatingDataBytes buildOperatingData(const ReceiverState& state) {
  OperatingDataBytes data{};
  const std::span<std::uint8_t> bytes(data);
  data[opdata::kMemoryFlag] = state.operation() == Operation::Memory ? 0x01 : 0x00;
  putRecord(bytes.subspan(opdata::kOperating), kDataRecord, state.operating());
  // The VFO record is sent in either operation; in VFO operation it equals the operating record.
  putRecord(bytes.subspan(opdata::kSecond), kDataRecord, state.vfo());
  return data;
}

MeterBytes buildMeterAnswer(std::uint8_t value) {
  MeterBytes answer{};
  for (std::size_t i = 0; i < meter::kCopies; ++i) answer[i] = value;
  answer[meter::kCopies] = meter::kTrailer;
  return answer;
}

}  // namespace frgcat::sim
