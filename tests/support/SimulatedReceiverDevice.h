// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A receiver on a fake port for the load's and the scans' tests: the
// simulator's own model (its framing, frame table and state) takes the bytes
// frgcat writes, and its answers arrive on the port, so that a load can be
// read back; the meter reads the stations on the air at the frequency tuned
// to, as the virtual receiver's does. Three faults can be scripted on top:
// channels that keep what they had when told to store, a port that goes away
// after a number of frames, and a receiver that falls silent after a number.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/SignalPlan.h"
#include "sim/model/FrameParser.h"
#include "sim/model/Receiver.h"
#include "sim/model/ReceiverState.h"
#include "sim/model/StatusBlock.h"
#include "support/FakeSerialDevice.h"

namespace frgcat::testing {

class SimulatedReceiverDevice final : public SerialDevice {
 public:
  explicit SimulatedReceiverDevice(FakeClock& clock) : port_(clock), clock_(clock) {}

  sim::ReceiverState state;
  std::vector<sim::Station> stations;            // on the air, for the meter
  std::uint8_t plainMeter = 0;                   // the meter where no station is heard
  std::set<int> refusesToStore;                  // a channel that keeps what it had
  std::optional<std::size_t> goneAfterFrames;    // the port goes away after this many frames
  std::optional<std::size_t> silentAfterFrames;  // takes frames but answers none after this many

  // Every frame received, as "00 00 00 00 10".
  const std::vector<std::string>& frames() const { return frames_; }
  // When each frame was taken, on the fake clock, in step with frames().
  const std::vector<std::int64_t>& frameTimes() const { return frameTimes_; }
  const FakeSerialDevice& port() const { return port_; }

  void open() override { port_.open(); }
  void close() override { port_.close(); }
  bool isOpen() const override { return port_.isOpen(); }
  ModemLines modemLines() override { return port_.modemLines(); }
  std::size_t write(const std::uint8_t* data, std::size_t size) override {
    const std::size_t taken = port_.write(data, size);
    for (std::size_t i = 0; i < taken; ++i)
      for (const sim::ParserEvent& event : parser_.feed(data[i], clock_.nowMs() * 1'000'000))
        if (event.kind == sim::ParserEvent::Kind::Frame) act(event.frame());
    return taken;
  }
  std::size_t outputPending() override { return port_.outputPending(); }
  bool receive(std::vector<ReceivedByte>& out) override { return port_.receive(out); }
  bool waitReadable(int timeoutMs) override { return port_.waitReadable(timeoutMs); }
  void waitWritable(int timeoutMs) override { port_.waitWritable(timeoutMs); }

 private:
  static constexpr std::uint8_t kStoreOpcode = 0x03;

  void act(const sim::FrameBytes& frame) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X", frame[0], frame[1], frame[2], frame[3], frame[4]);
    frames_.push_back(text);
    frameTimes_.push_back(clock_.nowMs());
    if (goneAfterFrames && frames_.size() >= *goneAfterFrames) port_.setGone();
    if (frame[4] == kStoreOpcode && refusesToStore.count(frame[3]) != 0) return;
    const sim::Answer answer = sim::actOnFrame(state, frame).answer;
    if (silentAfterFrames && frames_.size() > *silentAfterFrames) return;
    switch (answer) {
      case sim::Answer::None: break;
      case sim::Answer::Status: arrive(sim::buildStatusBlock(state)); break;
      case sim::Answer::OperatingData: arrive(sim::buildOperatingData(state)); break;
      case sim::Answer::Meter:
        arrive(sim::buildMeterAnswer(sim::meterAt(stations, state.operating().frequency, plainMeter)));
        break;
    }
  }

  template <typename Bytes>
  void arrive(const Bytes& bytes) {
    port_.arrive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), clock_.nowMs() + 1);
  }

  FakeSerialDevice port_;
  FakeClock& clock_;
  sim::FrameParser parser_;
  std::vector<std::string> frames_;
  std::vector<std::int64_t> frameTimes_;
};

}  // namespace frgcat::testing
