// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the receiver puts what it reports, in one table: a correction to the
// layout is one line here. Offsets from 0.
#include <array>
#include <cstdint>

#include "receiver/ReceiverData.h"

namespace frgcat::layout {

// A record: frequency (24 bits, 10 Hz units, least significant byte first),
// then the mode byte and the flags at their offsets from the record's start.
struct RecordLayout {
  int frequency;
  int mode;
  int flags;
};

// The 292-byte status block: a head of three flag bytes and the current
// channel, then records of five bytes.
namespace block {
inline constexpr int kFlags = 0;
inline constexpr std::uint8_t kLockedFlag = 0x01;  // in flag byte 0
inline constexpr std::uint8_t kMemoryFlag = 0x02;  // in flag byte 0: memory operation
inline constexpr int kCurrentChannel = 3;
inline constexpr int kOperating = 4;
inline constexpr int kVfo = 9;
inline constexpr int kChannels = 14;  // channel 1; kChannelCount of them
inline constexpr int kChannelSize = 5;
inline constexpr RecordLayout kRecord{0, 3, 4};
}  // namespace block

// The 19-byte operating data: the memory flag, then two records of nine bytes.
namespace operating {
inline constexpr int kSize = 19;
inline constexpr int kMemoryFlag = 0;
inline constexpr int kOperating = 1;
inline constexpr int kSecond = 10;
inline constexpr RecordLayout kRecord{1, 6, 8};
}  // namespace operating

// The meter's five bytes: the value four times, then a constant.
namespace meter {
inline constexpr int kSize = 5;
inline constexpr int kCopies = 4;
}  // namespace meter

// The mode byte as read back, and the flag that makes its filter narrow.
struct ReadBackMode {
  std::uint8_t code;
  Mode mode;
  std::uint8_t narrowFlag;  // 0: the mode has no narrow filter
};
inline constexpr std::array<ReadBackMode, 5> kReadBackModes{{
    {0, Mode::Lsb, 0x00},
    {1, Mode::Usb, 0x00},
    {2, Mode::Cw, 0x80},
    {3, Mode::Am, 0x40},
    {4, Mode::Fm, 0x00},
}};

}  // namespace frgcat::layout
