// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's own framing of the bytes that arrive on its CAT input: five
// bytes make a frame, and a partial frame dies after 100 ms of silence. Pure:
// bytes and time stamps in, frames out.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace frgcat::sim {

// P1, P2, P3, P4, opcode, in the order they arrived.
using FrameBytes = std::array<std::uint8_t, 5>;

struct ParserEvent {
  enum class Kind { Frame, DroppedPartial };
  Kind kind;
  // Five bytes for a frame; one to four for a dropped partial frame.
  std::vector<std::uint8_t> bytes;

  FrameBytes frame() const;  // the five bytes of a Frame event
  bool operator==(const ParserEvent&) const = default;
};

class FrameParser {
 public:
  // The receiver forgets a half-received frame after this much silence; this
  // is what swallows the lone 0x0D after the status-update and mode frames.
  static constexpr std::int64_t kSilenceNs = 100'000'000;

  // Takes one byte received at nowNs. Returns, in this order, the partial
  // frame that the silence before the byte killed (if any) and the frame the
  // byte completes (if any). Raises nothing.
  std::vector<ParserEvent> feed(std::uint8_t byte, std::int64_t nowNs);
  // The partial frame, once kSilenceNs have passed since its last byte; it is
  // then forgotten. Nothing when no partial frame is waiting or it is still
  // young; the parser is then unchanged.
  std::optional<ParserEvent> expire(std::int64_t nowNs);
  // When expire() will drop the waiting partial frame; nothing when none waits.
  std::optional<std::int64_t> dropDeadlineNs() const;

 private:
  std::vector<std::uint8_t> partial_;
  std::int64_t lastByteNs_ = 0;
};

}  // namespace frgcat::sim
