// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the byte stream of a port read with PARMRK into received bytes. With
// PARMRK the driver marks a byte with a framing error or a break as FF 00 xx
// and doubles a data byte FF; a mark may be split across two reads, so the
// decoder keeps its place between calls.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/SerialDevice.h"

namespace frgcat {

class ParmrkDecoder {
 public:
  // Appends the bytes that data completes to out: FF FF is the data byte FF,
  // FF 00 xx the byte xx|0x80 with its line error (a break is FF 00 00, so
  // 0x80). Any other byte after FF is taken as data FF followed by that byte.
  // Raises nothing; an unfinished mark waits for the next call.
  void feed(const std::uint8_t* data, std::size_t size, std::vector<ReceivedByte>& out);
  // Forgets an unfinished mark (the port was flushed or closed).
  void reset() { state_ = State::Plain; }
  // True while a mark has begun and not yet ended.
  bool midMark() const { return state_ != State::Plain; }

 private:
  enum class State { Plain, AfterFf, AfterFf00 };
  State state_ = State::Plain;
};

}  // namespace frgcat
