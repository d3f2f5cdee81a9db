// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/FrameParser.h"

#include <algorithm>

namespace frgcat::sim {

// Gathers incoming bytes in partial_ until five make a frame or silence kills them. Both feed()
// and expire() move the buffer into an event and leave it empty, so no byte is reported twice.
FrameBytes ParserEvent::frame() const {
  FrameBytes out{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
  return out;
}

std::vector<ParserEvent> FrameParser::feed(std::uint8_t byte, std::int64_t nowNs) {
  std::vector<ParserEvent> events;
  // Must run before the new byte is stored: a byte that comes exactly 100 ms after the last one
  // starts a new frame instead of completing the old one.
  if (auto dropped = expire(nowNs)) events.push_back(std::move(*dropped));
  partial_.push_back(byte);
  lastByteNs_ = nowNs;
  if (partial_.size() == FrameBytes{}.size()) {
    events.push_back({ParserEvent::Kind::Frame, std::move(partial_)});
    partial_.clear();
  }
  return events;
}

std::optional<ParserEvent> FrameParser::expire(std::int64_t nowNs) {
  if (partial_.empty() || nowNs - lastByteNs_ < kSilenceNs) return std::nullopt;
  ParserEvent dropped{ParserEvent::Kind::DroppedPartial, std::move(partial_)};
  partial_.clear();
  return dropped;
}

std::optional<std::int64_t> FrameParser::dropDeadlineNs() const {
  if (partial_.empty()) return std::nullopt;
  return lastByteNs_ + kSilenceNs;
}

}  // namespace frgcat::sim
