#pragma once
// The 292-byte answer to the status-update frame, built from the state.
#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/ReceiverState.h"

namespace frgcat::sim {

inline constexpr std::size_t StatusBlockSize = 292;
using StatusBlock = std::array<std::uint8_t, StatusBlockSize>;

namespace status {
inline constexpr std::size_t Flags = 0;            // three flag bytes
inline constexpr std::size_t Channel = 3;          // current memory channel
inline constexpr std::size_t Operating = 4;        // 5-byte operating record
inline constexpr std::size_t Vfo = 9;              // 5-byte VFO record
inline constexpr std::size_t Memories = 14;        // 52 records of 5 bytes
inline constexpr std::size_t Timers = 274;         // two 9-byte clock/timer records
inline constexpr std::size_t RecordSize = 5;
inline constexpr std::uint8_t LockedFlag = 0x01;   // in flag byte 0
inline constexpr std::uint8_t MemoryFlag = 0x02;   // in flag byte 0: memory operation
}  // namespace status

// The block as the receiver would send it now. Raises nothing.
StatusBlock buildStatusBlock(const ReceiverState& state);

}  // namespace frgcat::sim
