// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A receiver on a fake port for the load's and the scans' tests: it acts on
// the frames frgcat sends (set frequency, mode, store, recall, VFO operation),
// answers the status request with a block built from what it holds, so that a
// load can be read back, the operating-data request likewise, and the meter
// request with what meterAt says for the frequency it is tuned to. It frames by count, which holds because frgcat sends
// whole frames; the line end after the status and mode frames is passed over.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "receiver/ReceiverData.h"
#include "support/FakeSerialDevice.h"

namespace frgcat::testing {

class FakeReceiverDevice final : public SerialDevice {
 public:
  explicit FakeReceiverDevice(FakeClock& clock) : port_(clock), clock_(clock) {}

  struct Held {
    std::uint32_t frequency;
    std::uint8_t setCode;
  };
  Held vfo{1'420'000, 1};
  std::map<int, Held> channels;
  bool memoryOperation = false;
  bool dialLocked = false;
  int currentChannel = 1;
  std::set<int> refusesToStore;                  // a channel that keeps what it had
  std::optional<std::size_t> goneAfterFrames;    // the port goes away after this many frames
  std::optional<std::size_t> silentAfterFrames;  // takes frames but answers none after this many
  std::function<std::uint8_t(std::uint32_t frequency)> meterAt = [](std::uint32_t) { return std::uint8_t{0}; };
  // When each frame was taken, on the fake clock, in step with frames().
  const std::vector<std::int64_t>& frameTimes() const { return frameTimes_; }
  std::uint32_t tunedFrequency() { return operating().frequency; }
  std::uint8_t tunedSetCode() { return operating().setCode; }

  // Memory operation on a channel it holds, as a recall would leave it.
  void recallFrom(int channel) {
    memoryOperation = true;
    currentChannel = channel;
    memoryTuned_ = channels.at(channel);
  }

  // Every frame received, as "00 00 00 00 10".
  const std::vector<std::string>& frames() const { return frames_; }
  const FakeSerialDevice& port() const { return port_; }

  void open() override { port_.open(); }
  void close() override { port_.close(); }
  bool isOpen() const override { return port_.isOpen(); }
  ModemLines modemLines() override { return port_.modemLines(); }
  std::size_t write(const std::uint8_t* data, std::size_t size) override {
    const std::size_t taken = port_.write(data, size);
    for (std::size_t i = 0; i < taken; ++i) take(data[i]);
    return taken;
  }
  std::size_t outputPending() override { return port_.outputPending(); }
  bool receive(std::vector<ReceivedByte>& out) override { return port_.receive(out); }
  bool waitReadable(int timeoutMs) override { return port_.waitReadable(timeoutMs); }
  void waitWritable(int timeoutMs) override { port_.waitWritable(timeoutMs); }

 private:
  void take(std::uint8_t byte) {
    if (lineEndDue_) {
      lineEndDue_ = false;
      if (byte == 0x0D) return;
    }
    pending_.push_back(byte);
    if (pending_.size() < 5) return;
    act(pending_);
    pending_.clear();
  }

  static int fromBcd(std::uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

  void act(const std::vector<std::uint8_t>& frame) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X", frame[0], frame[1], frame[2], frame[3], frame[4]);
    frames_.push_back(text);
    frameTimes_.push_back(clock_.nowMs());
    if (goneAfterFrames && frames_.size() >= *goneAfterFrames) port_.setGone();
    const int p4 = frame[3];
    Held& tuned = operating();
    switch (frame[4]) {
      case 0x0A:
        if (!dialLocked)
          tuned.frequency = static_cast<std::uint32_t>(fromBcd(frame[0]) + 100 * fromBcd(frame[1]) +
                                                       10'000 * fromBcd(frame[2]) + 1'000'000 * fromBcd(frame[3]));
        break;
      case 0x0C:
        tuned.setCode = frame[3];
        lineEndDue_ = true;
        break;
      case 0x03:
        if (!refusesToStore.count(p4)) channels[p4] = tuned;
        break;
      case 0x05: memoryOperation = false; break;
      case 0x02:
        if (channels.count(p4)) {
          memoryOperation = true;
          currentChannel = p4;
          memoryTuned_ = channels[p4];
        }
        break;
      case 0x10:
        if (p4 == 0x02) {  // the operating data
          if (answers()) port_.arrive(operatingData(), clock_.nowMs() + 1);
          break;
        }
        lineEndDue_ = true;
        if (answers()) port_.arrive(block(), clock_.nowMs() + 1);
        break;
      case 0xF7: {
        const std::uint8_t m = meterAt(tuned.frequency);
        if (answers()) port_.arrive({m, m, m, m, 0x00}, clock_.nowMs() + 1);
        break;
      }
    }
  }

  bool answers() const { return !silentAfterFrames || frames_.size() <= *silentAfterFrames; }

  Held& operating() { return memoryOperation ? memoryTuned_ : vfo; }

  // The read-back mode byte and flags for a set code.
  static void putRecord(std::vector<std::uint8_t>& bytes, std::size_t at, const Held& held) {
    static const std::uint8_t kMode[7] = {0, 1, 2, 2, 3, 3, 4};
    static const std::uint8_t kFlags[7] = {0, 0, 0, 0x80, 0, 0x40, 0};
    bytes[at] = held.frequency & 0xFF;
    bytes[at + 1] = (held.frequency >> 8) & 0xFF;
    bytes[at + 2] = (held.frequency >> 16) & 0xFF;
    bytes[at + 3] = kMode[held.setCode];
    bytes[at + 4] = kFlags[held.setCode];
  }

  std::vector<std::uint8_t> operatingData() {
    std::vector<std::uint8_t> record(5, 0);
    putRecord(record, 0, operating());
    std::vector<std::uint8_t> bytes(OperatingData::kSize, 0);
    bytes[0] = memoryOperation ? 1 : 0;
    for (const std::size_t at : {1u, 10u}) {
      std::copy(record.begin(), record.begin() + 3, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
      bytes[at + 6] = record[3];
      bytes[at + 8] = record[4];
    }
    return bytes;
  }

  std::vector<std::uint8_t> block() {
    std::vector<std::uint8_t> bytes(StatusBlock::kSize, 0);
    bytes[0] = static_cast<std::uint8_t>((dialLocked ? 1 : 0) | (memoryOperation ? 2 : 0));
    bytes[3] = static_cast<std::uint8_t>(currentChannel);
    putRecord(bytes, 4, operating());
    putRecord(bytes, 9, vfo);
    for (const auto& [channel, held] : channels) putRecord(bytes, 14 + 5 * static_cast<std::size_t>(channel - 1), held);
    return bytes;
  }

  FakeSerialDevice port_;
  FakeClock& clock_;
  std::vector<std::uint8_t> pending_;
  bool lineEndDue_ = false;
  Held memoryTuned_{0, 0};
  std::vector<std::string> frames_;
  std::vector<std::int64_t> frameTimes_;
};

}  // namespace frgcat::testing
