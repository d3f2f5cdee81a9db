// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path of the link: port bytes as a PARMRK read gives them, in
// chunks split anywhere, through the PARMRK decoder onto the fake device, with
// line errors, overruns, pauses and a device that goes away, then read with
// CatLink::readByte. The decoder must give what the whole stream decodes to,
// and every readByte must end as a model of the link's buffer and notes says:
// the same byte or the same error (57, 69 or 24), at the same moment.
//
// Input: the link is open with CTS and DSR up; then, repeated, an opcode byte:
//   % 6 == 0: a delay byte (ms after the last arrival) and a length byte and
//             that many port bytes, decoded and put on the line
//   % 6 == 1: an overrun
//   % 6 == 2: a count byte: that many readByte calls (count % 16 + 1), or
//             with 0xFF as many as it takes to reach a time-out
//   % 6 == 3: a byte: the clock moves on by byte * 10 ms
//   % 6 == 4: the port is flushed: the decoder forgets an unfinished mark
//   % 6 == 5: the device goes away (only when the next byte is 0xA5)
#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "FuzzInput.h"
#include "core/RunTimeError.h"
#include "core/Trace.h"
#include "link/CatLink.h"
#include "link/ParmrkDecoder.h"
#include "receiver/ReceiverLine.h"
#include "support/FakeClock.h"
#include "support/FakeSerialDevice.h"

namespace {

using frgcat::CatLink;
using frgcat::ParmrkDecoder;
using frgcat::ReceivedByte;
using frgcat::RunTimeError;
using frgcat::fuzz::FuzzInput;
namespace err = frgcat::err;

// The whole stream decoded at once, as a second reading of the marking rules:
// FF FF is FF, FF 00 x is x|80 with a line error, FF and any other byte are
// both data. Returns whether a mark is left unfinished at the end.
bool decodeWhole(const std::vector<std::uint8_t>& stream, std::vector<ReceivedByte>& out) {
  std::size_t i = 0;
  while (i < stream.size()) {
    if (stream[i] != 0xFF) {
      out.push_back({stream[i++], false});
      continue;
    }
    if (i + 1 >= stream.size()) return true;
    if (stream[i + 1] == 0xFF) {
      out.push_back({0xFF, false});
      i += 2;
    } else if (stream[i + 1] == 0x00) {
      if (i + 2 >= stream.size()) return true;
      out.push_back({static_cast<std::uint8_t>(stream[i + 2] | 0x80), true});
      i += 3;
    } else {
      out.push_back({0xFF, false});
      out.push_back({stream[i + 1], false});
      i += 2;
    }
  }
  return false;
}

bool sameBytes(const std::vector<ReceivedByte>& a, const std::vector<ReceivedByte>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ReceivedByte& x, const ReceivedByte& y) {
    return x.value == y.value && x.lineError == y.lineError;
  });
}

// The link as its description has it: bytes come in the background into a
// 512-byte buffer, a byte with a line error (or an overrun) sets the
// line-error note, a byte that finds the buffer full is thrown away and sets
// the overflow note; readByte reports the line-error note first (clearing
// both), then the overflow note, then gives the oldest byte, and after
// 2000 ms without one gives up with 24.
class LinkModel {
 public:
  struct Outcome {
    int error;  // 0 for a byte
    std::uint8_t value;
    std::int64_t endMs;  // the clock when readByte is done
    bool operator==(const Outcome&) const = default;
  };

  void arrive(const ReceivedByte& byte, std::int64_t atMs) { arrivals_.push_back({byte, atMs}); }
  void overrun() { overrunPending_ = true; }
  void goAway() { gone_ = true; }

  Outcome read(std::int64_t startMs) {
    if (gone_) return {err::kDeviceIoError, 0, startMs};
    std::int64_t now = startMs;
    receiveUntil(now);
    for (;;) {
      if (lineErrorNote_) {
        lineErrorNote_ = overflowNote_ = false;
        return {err::kDeviceIoError, 0, now};
      }
      if (overflowNote_) {
        overflowNote_ = false;
        return {err::kCommunicationBufferOverflow, 0, now};
      }
      if (!buffer_.empty()) {
        const std::uint8_t value = buffer_.front();
        buffer_.pop_front();
        return {0, value, now};
      }
      const std::int64_t giveUp = startMs + frgcat::line::kReadTimeoutMs;
      if (next_ == arrivals_.size() || arrivals_[next_].atMs > giveUp) return {err::kDeviceTimeout, 0, giveUp};
      now = arrivals_[next_].atMs;
      receiveUntil(now);
    }
  }

 private:
  struct Arrival {
    ReceivedByte byte;
    std::int64_t atMs;
  };

  void receiveUntil(std::int64_t nowMs) {
    if (overrunPending_) lineErrorNote_ = true;
    overrunPending_ = false;
    for (; next_ < arrivals_.size() && arrivals_[next_].atMs <= nowMs; ++next_) {
      const ReceivedByte& byte = arrivals_[next_].byte;
      if (byte.lineError) lineErrorNote_ = true;
      if (buffer_.size() >= static_cast<std::size_t>(frgcat::line::kBufferSize)) overflowNote_ = true;
      else buffer_.push_back(byte.value);
    }
  }

  std::vector<Arrival> arrivals_;  // in time order
  std::size_t next_ = 0;           // the first that has not come in yet
  std::deque<std::uint8_t> buffer_;
  bool lineErrorNote_ = false;
  bool overflowNote_ = false;
  bool overrunPending_ = false;
  bool gone_ = false;
};

class Run {
 public:
  Run() : device_(clock_), link_(device_, clock_, trace_, frgcat::line::kLineSettings) {}

  void run(FuzzInput& in) {
    link_.openLink();
    while (!in.empty()) {
      switch (in.byte() % 6) {
        case 0: {
          const std::uint8_t delayMs = in.byte();
          arrive(delayMs, in.counted());
          break;
        }
        case 1:
          device_.overrun();
          model_.overrun();
          break;
        case 2: {
          const std::uint8_t count = in.byte();
          if (count == 0xFF) {
            // Everything there is, up to the first time-out.
            for (int n = 0; n < 2 * frgcat::line::kBufferSize && read() != err::kDeviceTimeout; ++n) {
            }
          } else {
            for (int n = count % 16 + 1; n > 0; --n) read();
          }
          break;
        }
        case 3: clock_.advance(in.byte() * 10); break;
        case 4: flushDecoder(); break;
        case 5:
          if (in.byte() == 0xA5) {
            device_.setGone();
            model_.goAway();
          }
          break;
      }
    }
    flushDecoder();
  }

 private:
  void arrive(std::uint8_t delayMs, std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    segment_.insert(segment_.end(), data, data + bytes.size());
    std::vector<ReceivedByte> decoded;
    decoder_.feed(data, bytes.size(), decoded);
    segmentDecoded_.insert(segmentDecoded_.end(), decoded.begin(), decoded.end());
    // Never before an earlier arrival, so that the line keeps the order of the stream.
    lastArrivalMs_ = std::max(lastArrivalMs_, clock_.nowMs()) + delayMs;
    for (const ReceivedByte& byte : decoded) {
      if (byte.lineError) device_.arriveWithLineError(byte.value, lastArrivalMs_);
      else device_.arrive({byte.value}, lastArrivalMs_);
      model_.arrive(byte, lastArrivalMs_);
    }
  }

  void flushDecoder() {
    std::vector<ReceivedByte> whole;
    const bool unfinished = decodeWhole(segment_, whole);
    FUZZ_CHECK(sameBytes(whole, segmentDecoded_));
    FUZZ_CHECK(decoder_.midMark() == unfinished);
    decoder_.reset();
    FUZZ_CHECK(!decoder_.midMark());
    segment_.clear();
    segmentDecoded_.clear();
  }

  // Returns the error readByte raised, 0 for none.
  int read() {
    const LinkModel::Outcome expected = model_.read(clock_.nowMs());
    LinkModel::Outcome got{};
    try {
      got.value = link_.readByte();
    } catch (const RunTimeError& error) {
      got.error = error.number();
    }
    got.endMs = clock_.nowMs();
    FUZZ_CHECK(got == expected);
    return got.error;
  }

  frgcat::testing::FakeClock clock_;
  frgcat::testing::FakeSerialDevice device_;
  frgcat::Trace trace_{"/dev/null"};  // on, so that the error lines are written too
  CatLink link_;
  LinkModel model_;
  ParmrkDecoder decoder_;
  std::vector<std::uint8_t> segment_;  // port bytes since the decoder was last flushed
  std::vector<ReceivedByte> segmentDecoded_;
  std::int64_t lastArrivalMs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  Run run;
  run.run(in);
  return 0;
}
