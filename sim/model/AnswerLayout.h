// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where each field sits in the receiver's answers: the 292-byte status block,
// the 19-byte operating data and the 5-byte meter reading. The one place that
// knows the layout, so a correction from a real receiver is one line here.
#include <cstddef>
#include <cstdint>

namespace frgcat::sim {

// A record of frequency, mode and flags, as offsets from its first byte. The
// frequency is 24 bits in 10 Hz units, least significant byte first; bytes
// the shape does not name are 0. An empty record is all zero bytes.
struct RecordShape {
  std::size_t frequency;  // the first of three bytes
  std::size_t mode;       // the read-back mode code
  std::size_t flags;      // the filter bits
  std::size_t size;
};

// The status block's records: 5 bytes.
inline constexpr RecordShape kBlockRecord{0, 3, 4, 5};
// The operating data's records: 9 bytes.
inline constexpr RecordShape kDataRecord{1, 6, 8, 9};

namespace status {
inline constexpr std::size_t kSize = 292;
inline constexpr std::size_t kFlags = 0;      // three flag bytes
inline constexpr std::size_t kChannel = 3;    // current memory channel
inline constexpr std::size_t kOperating = 4;  // the operating record
inline constexpr std::size_t kVfo = 9;        // the VFO record
inline constexpr std::size_t kMemories = 14;  // 52 records, channel c at 14 + 5 * (c - 1)
inline constexpr std::size_t kTimers = 274;   // two 9-byte clock/timer records
inline constexpr std::size_t kRecordSize = kBlockRecord.size;
inline constexpr std::uint8_t kLockedFlag = 0x01;  // in flag byte 0
inline constexpr std::uint8_t kMemoryFlag = 0x02;  // in flag byte 0: memory operation
}  // namespace status

// The answer to 00 00 00 02 10.
namespace opdata {
inline constexpr std::size_t kSize = 19;
inline constexpr std::size_t kMemoryFlag = 0;  // 0x01 in memory operation, else 0x00
inline constexpr std::size_t kOperating = 1;   // the operating record
inline constexpr std::size_t kSecond = 10;     // the VFO record
}  // namespace opdata

// The answer to 00 00 00 00 F7: the value in the first Copies bytes, then
// one constant byte.
namespace meter {
inline constexpr std::size_t kSize = 5;
inline constexpr std::size_t kCopies = 4;
inline constexpr std::uint8_t kTrailer = 0xF7;
}  // namespace meter

}  // namespace frgcat::sim
