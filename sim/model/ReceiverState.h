// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the virtual receiver remembers: the operating record it is tuned to,
// the VFO, the dial lock, VFO or memory operation and 52 memory channels.
// Frequencies are in units of 10 Hz, as on the CAT line.
#include <array>
#include <cstdint>
#include <optional>

namespace frgcat::sim {

struct ChannelRecord {
  std::uint32_t frequency = 0;  // 10 Hz units
  std::uint8_t mode = 0;        // the mode frame's code (mode and filter), 0 LSB to 6 FM
  bool operator==(const ChannelRecord&) const = default;
};

enum class Operation { Vfo, Memory };

enum class RecallResult { Recalled, InvalidChannel, EmptyChannel };

class ReceiverState {
 public:
  static constexpr std::uint32_t kMinFrequency = 5'000;      // 50 kHz
  static constexpr std::uint32_t kMaxFrequency = 3'000'000;  // 30 MHz
  static constexpr int kChannelCount = 52;                   // 1 to 50, plus 51 and 52
  static constexpr std::uint8_t kModeCount = 7;
  static constexpr std::uint8_t kStartMode = 1;  // USB

  // Raises nothing; a start frequency out of range is clamped into it.
  explicit ReceiverState(std::uint32_t startFrequency = 1'420'000);

  const ChannelRecord& operating() const { return operating_; }
  const ChannelRecord& vfo() const { return vfo_; }
  Operation operation() const { return operation_; }
  bool locked() const { return locked_; }
  int channel() const { return channel_; }
  int paceMs() const { return paceMs_; }
  // Nothing for an empty channel or a number outside 1 to 52.
  std::optional<ChannelRecord> memory(int channel) const;
  static bool isValidChannel(int channel);

  // Tunes to the frequency; false and nothing changed when it lies outside
  // 50 kHz to 30 MHz. In memory operation the VFO stays where it is.
  bool tuneTo(std::uint32_t frequency);
  // Moves the frequency by delta, stopping at the band edges.
  void tuneBy(std::int64_t delta);
  // False and nothing changed for a code above 6.
  bool setMode(std::uint8_t mode);
  void setLocked(bool locked) { locked_ = locked; }
  void setPaceMs(int ms) { paceMs_ = ms; }
  // Back to the VFO: the operating record becomes the VFO's.
  void selectVfo();
  // The channel's record becomes the operating record, in memory operation.
  // An invalid or empty channel changes nothing.
  RecallResult recall(int channel);
  // Copies the operating record into the channel; false and nothing changed
  // for an invalid channel.
  bool store(int channel);
  // Puts the record into the channel, as a channel plan loaded before the
  // start does; false and nothing changed for an invalid channel.
  bool preset(int channel, const ChannelRecord& record);

 private:
  void setOperating(const ChannelRecord& record);

  ChannelRecord operating_;
  ChannelRecord vfo_;
  Operation operation_ = Operation::Vfo;
  bool locked_ = false;
  int channel_ = 1;
  int paceMs_ = 0;
  std::array<std::optional<ChannelRecord>, kChannelCount> memories_{};
};

}  // namespace frgcat::sim
