// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one serial connection to the receiver: the line settings it is given,
// the modem-line handshake, receive and transmit buffers and the two notes.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/RunTimeError.h"
#include "core/StopRequest.h"
#include "core/Trace.h"
#include "link/LineSettings.h"
#include "link/SerialDevice.h"

namespace frgcat {

class CatLink {
 public:
  // The buffers and bounds below are those of settings (the figures given
  // here are the receiver's). Every wait ends early once stop asks for it.
  CatLink(SerialDevice& device, Clock& clock, Trace& trace, const LineSettings& settings,
          const StopRequest& stop = processStopRequest());
  ~CatLink();  // closes an open link

  // Raises 68 (no port), 24 (DSR not up within openDsrTimeoutMs; the port is shut again)
  // or 55 (already open); leaves the link closed on failure.
  void openLink();
  // Waits for the transmit buffer and the driver to empty (giving up silently,
  // the rest thrown away, after a line stays down or nothing leaves for
  // sendTimeoutMs, or on a stop signal), then for the rest of the quiet after the
  // last line end, a stop signal's close too; drops DTR and RTS, empties both
  // buffers.
  // Raises nothing; does nothing on a closed link.
  void closeLink();
  // Queues each byte after CTS and DSR are up and the transmit buffer has room
  // (24 when either takes sendTimeoutMs, the byte not sent); 52 on a closed link; 57
  // when the device has gone. Bytes that follow
  // a line end wait first until lineEndQuietMs after it (a close keeps the
  // rest of that quiet).
  void sendBytes(std::span<const std::uint8_t> bytes);
  // The single byte 0x0D, sent as sendBytes would; the quiet after it counts
  // from when it will have left, behind the bytes still waiting to go.
  void endLine();
  // Waits until the bytes handed to the device will have left at the line's
  // speed, so that a caller does not count as sent what still waits in a
  // driver's buffer. Raises StopRequested on a stop signal, what sendBytes
  // raises for bytes still queued.
  void waitForLine();
  // The oldest received byte. Raises 57 (line-error note), then 69 (overflow
  // note), 24 after readTimeoutMs without a byte, 52 on a closed link, 57 when gone.
  std::uint8_t readByte();
  // As readByte, waiting at most timeoutMs (0: only what has arrived).
  std::uint8_t readByte(int timeoutMs);
  // Throws away every received byte; when there were any, also what arrives
  // until the line has been quiet for quietMs, for at most limitMs: a request
  // must not follow bytes still arriving. With Quiet::Always the line must be
  // quiet for quietMs even when nothing has come yet (late bytes may still be
  // on their way). Returns how many were thrown away.
  // Raises 52 on a closed link and 57 when the device has gone.
  enum class Quiet { AfterBytes, Always };
  int discardInput(int quietMs, int limitMs, Quiet quiet = Quiet::AfterBytes);

  // Called at least every kReadWatchStepMs while a read waits for its byte;
  // it may raise to break the wait off (the operator's Ctrl+C). An empty
  // function watches nothing.
  static constexpr int kReadWatchStepMs = 50;
  void setReadWatch(std::function<void()> watch) { readWatch_ = std::move(watch); }

  Clock& clock() { return clock_; }
  const LineSettings& settings() const { return settings_; }

  bool isOpen() const { return open_; }

 private:
  // The work of openLink, sendBytes and readByte; those trace what these raise.
  void openUntraced();
  void queueByteUntraced(std::uint8_t byte);  // after CTS and DSR are up
  std::uint8_t readByteUntraced(int timeoutMs);
  void waitForDsr();
  // Hands the device what the transmit buffer holds, while CTS and DSR are up.
  void drainTransmit();
  void pumpReceive();
  void pumpTransmit();
  void waitHandshake();  // CTS and DSR, sendTimeoutMs each
  void waitAfterLineEnd();
  void keepLineEndQuiet();  // before the port is closed
  void traceError(const RunTimeError& error);
  // Runs work; what it raises is traced, then raised on.
  template <typename Work>
  auto traced(Work work);

  SerialDevice& device_;
  Clock& clock_;
  Trace& trace_;
  LineSettings settings_;
  const StopRequest& stop_;
  bool open_ = false;
  std::deque<std::uint8_t> receive_;
  std::deque<std::uint8_t> transmit_;
  bool lineErrorNote_ = false;
  bool overflowNote_ = false;
  std::int64_t lineFreeAtMs_ = 0;            // when the bytes handed to the device will have left
  std::optional<std::int64_t> lineEndAtMs_;  // when the last line end will have left, until a send follows
  std::vector<ReceivedByte> arrived_;        // scratch for pumpReceive
  std::function<void()> readWatch_;
};

}  // namespace frgcat
