// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioMessage.h"

namespace frgcat {

namespace {
// Builds the binary message in wire order: audioMessage appends the type byte, the two times
// through putLittleEndian, then the packet.
void putLittleEndian(std::vector<std::uint8_t>& out, std::int64_t value) {
  // Lowest byte first: 0x0102 goes out as 02, 01 and six zeros.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> audioMessage(const AudioFrame& frame, std::int64_t sentUs) {
  std::vector<std::uint8_t> message;
  // 1 + 8 + 8 header bytes, then the packet: one allocation.
  message.reserve(kAudioHeaderBytes + frame.packet.size());
  message.push_back(kAudioMessageType);
  putLittleEndian(message, frame.captureUs);
  putLittleEndian(message, sentUs);
  message.insert(message.end(), frame.packet.begin(), frame.packet.end());
  return message;
}

}  // namespace frgcat
