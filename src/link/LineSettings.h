// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the device at the other end asks of the serial line: its speed and
// framing, the interface's buffers and how long each wait may take. The link
// takes these as it is given them; the receiver's own are in
// receiver/ReceiverLine.h.

namespace frgcat {

enum class Parity { None, Even, Odd };

struct LineSettings {
  int bitsPerSecond = 0;
  int dataBits = 0;
  Parity parity = Parity::None;
  int stopBits = 0;
  // The interface's receive and transmit buffers, in bytes.
  int bufferSize = 0;
  // DSR raised after an open; given up on after this.
  int openDsrTimeoutMs = 0;
  // CTS and DSR for each byte sent, and a close's wait for the bytes to leave.
  int sendTimeoutMs = 0;
  // A byte to read, when the caller names no other bound.
  int readTimeoutMs = 0;
  // The quiet the other end needs after a lone line end.
  int lineEndQuietMs = 0;

  // One byte on the line: start bit, data bits, parity bit, stop bits.
  constexpr int bitsPerByte() const { return 1 + dataBits + (parity == Parity::None ? 0 : 1) + stopBits; }
  // The line's own time for a number of bytes, in whole ms rounded up.
  constexpr int lineTimeMs(int bytes) const {
    return (bytes * bitsPerByte() * 1000 + bitsPerSecond - 1) / bitsPerSecond;
  }
};

}  // namespace frgcat
