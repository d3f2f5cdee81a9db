// The receive path of the link: port bytes as a PARMRK read gives them, in
// chunks split anywhere, through the PARMRK decoder onto the fake device, with
// line errors, overruns, pauses and a device that goes away, then read with
// CatLink::readByte. The decoder must give what the whole stream decodes to;
// readByte must hand back the received bytes in order, skipping some only
// after an overflow was possible, or raise 57 (after a line error, an
// overrun or the device gone), 69 (after an overflow was possible) or 24
// (after 2000 ms with nothing to read), and nothing else.
//
// Input: the link is open with CTS and DSR up; then, repeated, an opcode byte:
//   % 6 == 0: a delay byte (ms after the last arrival) and a length byte and
//             that many port bytes, decoded and put on the line
//   % 6 == 1: an overrun
//   % 6 == 2: a count byte: that many readByte calls (count % 16 + 1)
//   % 6 == 3: a byte: the clock moves on by byte * 10 ms
//   % 6 == 4: the port is flushed: the decoder forgets an unfinished mark
//   % 6 == 5: the device goes away (only when the next byte is 0xA5)
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "core/RunTimeError.h"
#include "link/CatLink.h"
#include "link/ParmrkDecoder.h"
#include "link/Trace.h"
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

struct Arrival {
  std::uint8_t value;
  std::int64_t atMs;
};

class Run {
 public:
  Run() : device_(clock_), link_(device_, clock_, trace_) {}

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
          lineTrouble_ = true;
          break;
        case 2:
          for (int n = in.byte() % 16 + 1; n > 0; --n) read();
          break;
        case 3: clock_.advance(in.byte() * 10); break;
        case 4: flushDecoder(); break;
        case 5:
          if (in.byte() == 0xA5) {
            device_.setGone();
            lineTrouble_ = true;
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
    // Never before an earlier arrival, so the line keeps the order of the stream.
    lastArrival_ = std::max(lastArrival_, clock_.nowMs()) + delayMs;
    for (const ReceivedByte& byte : decoded) {
      if (byte.lineError) {
        device_.arriveWithLineError(byte.value, lastArrival_);
        lineTrouble_ = true;
      } else {
        device_.arrive({byte.value}, lastArrival_);
      }
      expected_.push_back({byte.value, lastArrival_});
    }
    if (expected_.size() - read_ > static_cast<std::size_t>(CatLink::BufferSize)) overflowPossible_ = true;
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

  void read() {
    const std::int64_t start = clock_.nowMs();
    try {
      const std::uint8_t value = link_.readByte();
      // The next byte of the stream, or a later one when some were dropped.
      std::size_t next = next_;
      if (!overflowPossible_) {
        FUZZ_CHECK(next < expected_.size() && expected_[next].value == value);
      } else {
        while (next < expected_.size() && expected_[next].value != value) ++next;
        FUZZ_CHECK(next < expected_.size());
      }
      FUZZ_CHECK(expected_[next].atMs <= clock_.nowMs());
      next_ = next + 1;
      ++read_;
    } catch (const RunTimeError& error) {
      switch (error.number()) {
        case err::DeviceIoError:
          FUZZ_CHECK(lineTrouble_);
          break;
        case err::CommunicationBufferOverflow:
          FUZZ_CHECK(overflowPossible_);
          break;
        case err::DeviceTimeout:
          FUZZ_CHECK(clock_.nowMs() - start >= CatLink::ReadTimeoutMs);
          // Nothing was due within the time-out, unless bytes were lost.
          if (!overflowPossible_)
            FUZZ_CHECK(next_ >= expected_.size() || expected_[next_].atMs > start + CatLink::ReadTimeoutMs);
          break;
        default:
          FUZZ_CHECK(!"readByte raised an error of the wrong number");
      }
    }
  }

  frgcat::testing::FakeClock clock_;
  frgcat::testing::FakeSerialDevice device_;
  frgcat::Trace trace_{"/dev/null"};  // on, so that the error lines are written too
  CatLink link_;
  ParmrkDecoder decoder_;
  std::vector<std::uint8_t> segment_;  // port bytes since the decoder was last flushed
  std::vector<ReceivedByte> segmentDecoded_;
  std::vector<Arrival> expected_;  // every byte put on the line, in order
  std::size_t next_ = 0;           // the first of them not yet read
  std::size_t read_ = 0;
  std::int64_t lastArrival_ = 0;
  bool lineTrouble_ = false;
  bool overflowPossible_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  Run run;
  run.run(in);
  return 0;
}
