// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the receiver's audio comes from: a capture device read without ever
// blocking, served in the program's one wait through its descriptors. The
// ALSA device (AlsaPcmSource) is the real one; the tests feed samples
// through a pipe.
#include <poll.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace frgcat {

// The capture device cannot be opened or has failed: missing, busy,
// unplugged. what() is the reason, said as a listener reads it after
// "no audio: " ("hw:1,0: No such device").
class AudioUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PcmSource {
 public:
  virtual ~PcmSource() = default;
  // The device as the user named it, for the reasons given.
  virtual const std::string& name() const = 0;
  // Opens the device for 16-bit mono capture at one of the rates Opus takes
  // (48, 16 or 8 kHz, the first the device offers) and starts it. Raises
  // AudioUnavailable; nothing is left open then.
  virtual void open() = 0;
  // Stops and closes; raises nothing. A closed source may be opened again.
  virtual void close() = 0;
  // The rate open chose, in Hz.
  virtual int rate() const = 0;
  // Appends the descriptors to poll while open.
  virtual void watch(std::vector<pollfd>& fds) = 0;
  // After the poll, with this source's descriptors as watched: appends the
  // samples that have come to out, without waiting, and returns how many
  // frames the device still holds beyond them (for the capture time). An
  // overrun is recovered from here (samples lost, the stream goes on).
  // Raises AudioUnavailable when the device has failed.
  virtual std::size_t read(std::span<const pollfd> fds, std::vector<std::int16_t>& out) = 0;
};

}  // namespace frgcat
