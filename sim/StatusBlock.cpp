#include "sim/StatusBlock.h"

namespace frgcat::sim {

namespace {
// Frequency least significant byte first, then the mode; the fifth byte
// (flags) stays 0. An empty channel is five zero bytes.
void putRecord(StatusBlock& block, std::size_t offset, const ChannelRecord& record) {
  block[offset] = static_cast<std::uint8_t>(record.frequency);
  block[offset + 1] = static_cast<std::uint8_t>(record.frequency >> 8);
  block[offset + 2] = static_cast<std::uint8_t>(record.frequency >> 16);
  block[offset + 3] = record.mode;
}
}  // namespace

StatusBlock buildStatusBlock(const ReceiverState& state) {
  StatusBlock block{};
  if (state.locked()) block[status::Flags] |= status::LockedFlag;
  if (state.operation() == Operation::Memory) block[status::Flags] |= status::MemoryFlag;
  block[status::Channel] = static_cast<std::uint8_t>(state.channel());
  putRecord(block, status::Operating, state.operating());
  putRecord(block, status::Vfo, state.vfo());
  for (int channel = 1; channel <= ReceiverState::ChannelCount; ++channel) {
    if (auto record = state.memory(channel))
      putRecord(block, status::Memories + static_cast<std::size_t>(channel - 1) * status::RecordSize, *record);
  }
  return block;
}

}  // namespace frgcat::sim
