// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program on fakes: a terminal, a receiver's serial device and a
// clock, wired as main() wires the real ones, and a receiver that answers the
// status request with a block whose frequency a test chooses.
#include <cstdint>
#include <string>
#include <vector>

#include "FakeLine.h"
#include "FakeTerminal.h"
#include "control/Program.h"

namespace frgcat::testing {

inline const std::vector<std::uint8_t> kStatusRequest{0x00, 0x00, 0x00, 0x00, 0x10, 0x0D};

// A 292-byte block with the operating frequency in 10 Hz units and nothing else.
inline std::vector<std::uint8_t> statusBlock(long tenHz) {
  std::vector<std::uint8_t> block(292, 0x00);
  block[4] = static_cast<std::uint8_t>(tenHz & 0xFF);
  block[5] = static_cast<std::uint8_t>((tenHz >> 8) & 0xFF);
  block[6] = static_cast<std::uint8_t>((tenHz >> 16) & 0xFF);
  return block;
}

struct ProgramRig : FakeLine {
  FakeTerminal terminal{clock};
  Console console{terminal, clock};
  Receiver receiver{link};
  LiveState& live = receiver.live();
  Program program{console, link, trace, receiver, live};

  // A row of the screen as text, without its trailing blanks.
  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(console.screen().cell(r, c).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace frgcat::testing
