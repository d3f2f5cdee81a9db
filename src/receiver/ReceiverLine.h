// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the FRG-100's CAT socket asks of the serial line: its settings, how
// long it may take to raise its lines and to answer, and the quiet it needs
// after a lone line end. The link is handed them as kLineSettings.
#include "link/LineSettings.h"

namespace frgcat::line {

inline constexpr int kBitsPerSecond = 4800;
inline constexpr int kDataBits = 8;
inline constexpr Parity kParity = Parity::None;
inline constexpr int kStopBits = 2;

// The interface's receive and transmit buffers.
inline constexpr int kBufferSize = 512;
// The receiver raises DSR when it is on; given up on after this.
inline constexpr int kOpenDsrTimeoutMs = 10000;
// CTS and DSR for each byte sent, and a close's wait for the bytes to leave.
inline constexpr int kSendTimeoutMs = 1000;
// A receiver that stops answering would leave a read waiting forever.
inline constexpr int kReadTimeoutMs = 2000;
// The receiver ends a partial frame after 100 ms without a byte; a frame
// that follows the lone line end sooner would be read as one with it.
inline constexpr int kLineEndQuietMs = 120;

// All of the above, as the link takes them.
inline constexpr LineSettings kLineSettings{kBitsPerSecond, kDataBits,      kParity,
                                            kStopBits,      kBufferSize,    kOpenDsrTimeoutMs,
                                            kSendTimeoutMs, kReadTimeoutMs, kLineEndQuietMs};
inline constexpr int kBitsPerByte = kLineSettings.bitsPerByte();

// The whole answer to a request, bounded as well as each byte: a receiver
// that paces its bytes must not hold the operator for minutes. The status
// block's 298 bytes take 683 ms of line time, a short read's 24 bytes 55 ms.
inline constexpr int kStatusReadBoundMs = 5000;
inline constexpr int kShortReadBoundMs = 500;
// Before a request: bytes waiting are thrown away, and when there were any,
// what follows until the line has been quiet this long (two bytes' time), for
// at most the limit.
inline constexpr int kStaleQuietMs = 5;
inline constexpr int kStaleLimitMs = 300;

// The line's own time for a number of bytes, in whole ms rounded up.
constexpr int lineTimeMs(int bytes) { return kLineSettings.lineTimeMs(bytes); }

}  // namespace frgcat::line
