// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/StatusBlock.h"

#include "sim/model/ModeCodes.h"

namespace frgcat::sim {

void putRecord(std::span<std::uint8_t> out, const RecordShape& shape, const ChannelRecord& record) {
  for (std::size_t i = 0; i < 3; ++i) out[shape.frequency + i] = static_cast<std::uint8_t>(record.frequency >> (8 * i));
  const ReadBackMode mode = readBackMode(record.mode);
  out[shape.mode] = mode.mode;
  out[shape.flags] = mode.flags;
}

StatusBlock buildStatusBlock(const ReceiverState& state) {
  StatusBlock block{};
  const std::span<std::uint8_t> bytes(block);
  if (state.locked()) block[status::Flags] |= status::LockedFlag;
  if (state.operation() == Operation::Memory) block[status::Flags] |= status::MemoryFlag;
  block[status::Channel] = static_cast<std::uint8_t>(state.channel());
  putRecord(bytes.subspan(status::Operating), BlockRecord, state.operating());
  putRecord(bytes.subspan(status::Vfo), BlockRecord, state.vfo());
  for (int channel = 1; channel <= ReceiverState::ChannelCount; ++channel) {
    if (auto record = state.memory(channel))
      putRecord(bytes.subspan(status::Memories + static_cast<std::size_t>(channel - 1) * status::RecordSize),
                BlockRecord, *record);
  }
  return block;
}

OperatingDataBytes buildOperatingData(const ReceiverState& state) {
  OperatingDataBytes data{};
  const std::span<std::uint8_t> bytes(data);
  data[opdata::MemoryFlag] = state.operation() == Operation::Memory ? 0x01 : 0x00;
  putRecord(bytes.subspan(opdata::Operating), DataRecord, state.operating());
  putRecord(bytes.subspan(opdata::Second), DataRecord, state.vfo());
  return data;
}

MeterBytes buildMeterAnswer(std::uint8_t value) {
  MeterBytes answer{};
  for (std::size_t i = 0; i < meter::Copies; ++i) answer[i] = value;
  answer[meter::Copies] = meter::Trailer;
  return answer;
}

}  // namespace frgcat::sim
