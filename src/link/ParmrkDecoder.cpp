// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ParmrkDecoder.h"

namespace frgcat {

namespace {
// Each input byte moves a three-state machine one step, which appends nothing, one entry or two,
// so the output can be shorter than the input, even empty.
constexpr std::uint8_t kMark = 0xFF;
constexpr std::uint8_t kErrorFlag = 0x80;
}  // namespace

void ParmrkDecoder::feed(const std::uint8_t* data, std::size_t size, std::vector<ReceivedByte>& out) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    switch (state_) {
      case State::Plain:
        if (byte == kMark) state_ = State::AfterFf;
        else out.push_back({byte, false});
        break;
      case State::AfterFf:
        if (byte == kMark) {
          out.push_back({kMark, false});
          state_ = State::Plain;
        } else if (byte == 0x00) {
          state_ = State::AfterFf00;
        } else {
          // Not a mark the driver makes; keep both bytes rather than lose data.
          out.push_back({kMark, false});
          // This byte is neither FF nor 00, so it cannot itself begin a mark.
          out.push_back({byte, false});
          state_ = State::Plain;
        }
        break;
      case State::AfterFf00:
        // Any value ends the mark here, even FF; 0x41 comes out as 0xC1, while 0xC1 stays as it
        // is.
        out.push_back({static_cast<std::uint8_t>(byte | kErrorFlag), true});
        state_ = State::Plain;
        break;
    }
  }
}

}  // namespace frgcat
