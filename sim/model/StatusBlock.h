// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's answers to the status-update frame, built from the state:
// the 292-byte block (P4 0) and the 19-byte operating data (P4 2), and the
// 5-byte answer to the meter frame. The layout is in AnswerLayout.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/model/AnswerLayout.h"
#include "sim/model/ReceiverState.h"

namespace frgcat::sim {

inline constexpr std::size_t kStatusBlockSize = status::kSize;
using StatusBlock = std::array<std::uint8_t, kStatusBlockSize>;
using OperatingDataBytes = std::array<std::uint8_t, opdata::kSize>;
using MeterBytes = std::array<std::uint8_t, meter::kSize>;

// Writes the record in the shape at the start of out (out holds at least
// shape.size bytes): frequency, read-back mode code and filter flags.
void putRecord(std::span<std::uint8_t> out, const RecordShape& shape, const ChannelRecord& record);

// The block as the receiver would send it now. Raises nothing.
StatusBlock buildStatusBlock(const ReceiverState& state);
// The operating data: the memory-operation flag, the operating record and
// the VFO record. Raises nothing.
OperatingDataBytes buildOperatingData(const ReceiverState& state);
// The meter value four times, then the constant byte. Raises nothing.
MeterBytes buildMeterAnswer(std::uint8_t value);

}  // namespace frgcat::sim
