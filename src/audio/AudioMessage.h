// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An audio frame as the binary WebSocket message a page gets:
//   byte 0       kAudioMessageType
//   bytes 1-8    capture time, microseconds since the epoch, little-endian
//   bytes 9-16   send time, the same clock: the page sets the two clocks
//                against each other from it
//   bytes 17-    the Opus packet (48 kHz to the decoder, mono, 20 ms)
// Pure.
#include <cstdint>
#include <vector>

#include "audio/AudioFrame.h"

namespace frgcat {

inline constexpr std::uint8_t kAudioMessageType = 0x01;
inline constexpr std::size_t kAudioHeaderBytes = 17;

std::vector<std::uint8_t> audioMessage(const AudioFrame& frame, std::int64_t sentUs);

}  // namespace frgcat
