// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CatLink.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace frgcat {

namespace {
// How often a wait for a modem line looks again.
constexpr int kLookAgainMs = 10;
constexpr std::uint8_t kLineEnd = 0x0D;

// The pause before the next look: 10 ms, or what is left of the limit when that is less. With 95
// of 100 ms waited it gives 5, so a wait does not overshoot its bound by a full step.
int stepWithin(std::int64_t waited, int limitMs) {
  return static_cast<int>(std::min<std::int64_t>(kLookAgainMs, limitMs - waited));
}
}  // namespace

CatLink::CatLink(SerialDevice& device, Clock& clock, Trace& trace, const LineSettings& settings,
                 const StopRequest& stop)
    : device_(device), clock_(clock), trace_(trace), settings_(settings), stop_(stop) {}

CatLink::~CatLink() { closeLink(); }

void CatLink::traceError(const RunTimeError& error) {
  if (trace_.enabled()) trace_.event(errorLine(error));
}

// The auto return type is deduced from this body, so the definition has to stay above its first
// use in the file. The bare throw passes on the same error object after it has been traced.
template <typename Work>
auto CatLink::traced(Work work) {
  try {
    return work();
  } catch (const RunTimeError& error) {
    traceError(error);
    throw;
  }
}

void CatLink::openLink() {
  traced([this] { openUntraced(); });
}

void CatLink::openUntraced() {
  // Checked before anything is cleared, so a second open leaves the buffers and notes of the
  // running link as they were.
  if (open_) throw RunTimeError(err::kFileAlreadyOpen, "open while the link is open");
  receive_.clear();
  transmit_.clear();
  lineErrorNote_ = false;
  overflowNote_ = false;
  device_.open();
  // open_ is still false here and closeLink would do nothing, so a failed wait has to shut the
  // device itself. Catching everything covers a stop request as well as the DSR timeout.
  try {
    waitForDsr();
  } catch (...) {
    device_.close();
    receive_.clear();
    lineErrorNote_ = false;
    overflowNote_ = false;
    throw;
  }
  open_ = true;
}

void CatLink::waitForDsr() {
  const std::int64_t start = clock_.nowMs();
  for (;;) {
    stop_.throwIfRequested();
    pumpReceive();
    // DSR is looked at before the time, so a line that comes up just as the limit falls due still
    // counts.
    if (device_.modemLines().dsr) return;
    const std::int64_t waited = clock_.nowMs() - start;
    if (waited >= settings_.openDsrTimeoutMs)
      throw RunTimeError(err::kDeviceTimeout,
                         "DSR not raised within " + std::to_string(settings_.openDsrTimeoutMs) + " ms");
    clock_.sleepMs(stepWithin(waited, settings_.openDsrTimeoutMs));
  }
}

void CatLink::closeLink() {
  if (!open_) return;
  try {
    drainTransmit();
  } catch (const RunTimeError& error) {
    traceError(error);  // closing raises nothing: what was waiting is lost
  }
  // Has to come before the device is closed, and also runs when drainTransmit gave up or returned
  // early on a stop signal.
  keepLineEndQuiet();
  device_.close();
  open_ = false;
  receive_.clear();
  transmit_.clear();
  lineErrorNote_ = false;
  overflowNote_ = false;
}

// Counts the bytes in both places, transmit_ and the driver, and gives up on either of two
// grounds: a modem line down for sendTimeoutMs, or a count that has not fallen for as long.
// lastLeft starts at SIZE_MAX so that the first pass counts as progress.
void CatLink::drainTransmit() {
  std::int64_t ctsDownSince = -1;
  std::int64_t dsrDownSince = -1;
  std::size_t lastLeft = SIZE_MAX;
  std::int64_t lastProgress = clock_.nowMs();
  for (;;) {
    // A stop must not be held up by a receiver that does not take the bytes.
    if (stop_.signal() != 0) return;
    pumpTransmit();
    const std::size_t left = transmit_.size() + device_.outputPending();
    if (left == 0) return;
    const std::int64_t now = clock_.nowMs();
    const ModemLines lines = device_.modemLines();
    // -1 stands for a line that is up. If CTS is first seen down at 1000 and sendTimeoutMs is 500,
    // the wait ends at 1500; one look that finds it up again starts the count afresh.
    ctsDownSince = lines.cts ? -1 : (ctsDownSince < 0 ? now : ctsDownSince);
    dsrDownSince = lines.dsr ? -1 : (dsrDownSince < 0 ? now : dsrDownSince);
    const bool lineGaveUp = (ctsDownSince >= 0 && now - ctsDownSince >= settings_.sendTimeoutMs) ||
                            (dsrDownSince >= 0 && now - dsrDownSince >= settings_.sendTimeoutMs);
    if (left < lastLeft) {
      lastLeft = left;
      lastProgress = now;
    }
    // Lines up but nothing leaving (a peer that reads nothing) ends the wait too.
    const bool stalled = now - lastProgress >= settings_.sendTimeoutMs;
    if (lineGaveUp || stalled) {
      trace_.event("close: " + std::to_string(left) + " bytes not sent, discarded");
      return;
    }
    // Room in the device matters just when pumpTransmit could use it. With a line down it would
    // write nothing, and with transmit_ empty the bytes left are the driver's own, so both cases
    // sleep instead.
    if (lines.cts && lines.dsr && !transmit_.empty()) device_.waitWritable(kLookAgainMs);
    else clock_.sleepMs(kLookAgainMs);
  }
}

// Queues the whole span before the last pump, though a full buffer is pumped on the way. When a
// byte times out, those queued before it stay in transmit_ and later pumps still send them. An
// empty span skips the quiet and just pumps.
void CatLink::sendBytes(std::span<const std::uint8_t> bytes) {
  traced([&] {
    if (!open_) throw RunTimeError(err::kBadFileNameOrNumber, "send on a closed link");
    if (!bytes.empty()) waitAfterLineEnd();
    for (const std::uint8_t byte : bytes) queueByteUntraced(byte);
    pumpTransmit();
  });
}

void CatLink::endLine() {
  const std::uint8_t lineEnd[] = {kLineEnd};
  sendBytes(lineEnd);
  // The receiver's quiet begins once the line end has left, behind the bytes
  // queued before it: a frame and a mode frame sent together take 25 ms.
  const std::size_t ahead = transmit_.size() + traced([this] { return device_.outputPending(); });
  // Lies in the future while bytes are still ahead: at 4800 bits per second and 11 bits a byte, 3
  // bytes need 6.875 ms, rounded up to 7, so the quiet starts 7 ms from now.
  lineEndAtMs_ = clock_.nowMs() + settings_.lineTimeMs(static_cast<int>(ahead));
}

void CatLink::waitForLine() {
  traced([this] {
    if (!open_) throw RunTimeError(err::kBadFileNameOrNumber, "wait on a closed link");
    std::size_t lastLeft = transmit_.size();
    std::int64_t lastProgress = clock_.nowMs();
    for (;;) {
      pumpTransmit();
      const std::int64_t now = clock_.nowMs();
      if (transmit_.size() < lastLeft) {
        lastLeft = transmit_.size();
        lastProgress = now;
      }
      // An empty buffer is not enough, since the device may still hold the bytes; lineFreeAtMs_ is
      // the reckoned time at which the last of them is out.
      if (transmit_.empty() && now >= lineFreeAtMs_) return;
      if (now - lastProgress >= settings_.sendTimeoutMs)
        throw RunTimeError(err::kDeviceTimeout, "no byte left the transmit buffer within " +
                                                    std::to_string(settings_.sendTimeoutMs) + " ms");
      stop_.throwIfRequested();
      if (!transmit_.empty()) device_.waitWritable(kLookAgainMs);
      else clock_.sleepMs(static_cast<int>(std::min<std::int64_t>(kLookAgainMs, lineFreeAtMs_ - now)));
    }
  });
}

// Both pumps run while it waits, because the line end may itself still be queued. If a stop
// request breaks the wait off, lineEndAtMs_ stays set and keepLineEndQuiet waits out the rest at
// the close.
void CatLink::waitAfterLineEnd() {
  if (!lineEndAtMs_) return;
  for (;;) {
    // Negative until the line end has left: at -7 with a quiet of 20 ms, 27 ms are still to wait.
    const std::int64_t quiet = clock_.nowMs() - *lineEndAtMs_;
    if (quiet >= settings_.lineEndQuietMs) break;
    stop_.throwIfRequested();
    pumpReceive();
    pumpTransmit();
    clock_.sleepMs(stepWithin(quiet, settings_.lineEndQuietMs));
  }
  lineEndAtMs_.reset();
}

// Whoever opens the port next (this program again, or another one started
// as this one ends) must not have its first frame read together with a
// line end of ours: the rest of the quiet is kept before the port is let go,
// a stop signal's close included (at most settings_.lineEndQuietMs after the last byte).
void CatLink::keepLineEndQuiet() {
  if (!lineEndAtMs_) return;
  for (;;) {
    const std::int64_t quiet = clock_.nowMs() - *lineEndAtMs_;
    if (quiet >= settings_.lineEndQuietMs) break;
    // Slept in one piece and without a look at the stop request; the loop goes round again should
    // the sleep end early.
    clock_.sleepMs(static_cast<int>(settings_.lineEndQuietMs - quiet));
  }
  lineEndAtMs_.reset();
}

// Puts one byte into transmit_, not on the line. The lines are checked first, then room is made by
// pumping, so transmit_ does not grow beyond bufferSize.
void CatLink::queueByteUntraced(std::uint8_t byte) {
  waitHandshake();
  // A receiver that stops reading with its lines up would hold the program
  // here for good: room must come within the bound of the handshake.
  const std::int64_t start = clock_.nowMs();
  while (transmit_.size() >= static_cast<std::size_t>(settings_.bufferSize)) {
    pumpTransmit();
    // Room made by this pump is taken even if the limit has just been reached.
    if (transmit_.size() < static_cast<std::size_t>(settings_.bufferSize)) break;
    stop_.throwIfRequested();
    const std::int64_t waited = clock_.nowMs() - start;
    if (waited >= settings_.sendTimeoutMs)
      throw RunTimeError(err::kDeviceTimeout, "no byte left the transmit buffer within " +
                                                  std::to_string(settings_.sendTimeoutMs) + " ms, byte not sent");
    device_.waitWritable(stepWithin(waited, settings_.sendTimeoutMs));
    // CTS or DSR may have dropped during the wait for room, and the byte may be queued only after
    // both were seen up.
    waitHandshake();
  }
  // The driver gets the bytes of one call together; each has passed the handshake.
  transmit_.push_back(byte);
}

// Both lines must be up in the same look. Received bytes are collected meanwhile, so what the
// receiver sends while it holds us off reaches receive_.
void CatLink::waitHandshake() {
  const std::int64_t start = clock_.nowMs();
  for (;;) {
    stop_.throwIfRequested();
    pumpReceive();
    const ModemLines lines = device_.modemLines();
    if (lines.cts && lines.dsr) return;
    const std::int64_t waited = clock_.nowMs() - start;
    if (waited >= settings_.sendTimeoutMs) {
      const std::string down = !lines.cts && !lines.dsr ? "CTS and DSR" : (!lines.cts ? "CTS" : "DSR");
      throw RunTimeError(err::kDeviceTimeout,
                         down + " not raised within " + std::to_string(settings_.sendTimeoutMs) + " ms, byte not sent");
    }
    clock_.sleepMs(stepWithin(waited, settings_.sendTimeoutMs));
  }
}

// Does not wait for the lines or for room: it stops at a lowered line or when the device takes
// less than it was offered, and the rest stays queued in order for the next pump.
void CatLink::pumpTransmit() {
  while (!transmit_.empty()) {
    const ModemLines lines = device_.modemLines();
    if (!lines.cts || !lines.dsr) return;  // the transmitter pauses until both are up again
    // A deque is not one block of memory, and write takes a pointer and a size, hence the copy.
    const std::vector<std::uint8_t> chunk(transmit_.begin(), transmit_.end());
    const std::size_t taken = device_.write(chunk.data(), chunk.size());
    transmit_.erase(transmit_.begin(), transmit_.begin() + static_cast<std::ptrdiff_t>(taken));
    // New bytes line up behind those still leaving. With the line busy until 1010 and now at 1004,
    // 7 ms of bytes end at 1017; with now at 1020 the line was idle and they end at 1027.
    if (taken > 0)
      lineFreeAtMs_ = std::max(lineFreeAtMs_, clock_.nowMs()) + settings_.lineTimeMs(static_cast<int>(taken));
    if (taken < chunk.size()) return;
  }
}

void CatLink::pumpReceive() {
  arrived_.clear();
  // The device can report a line error for the call as a whole, besides the mark on a single byte.
  if (device_.receive(arrived_)) lineErrorNote_ = true;
  for (const ReceivedByte& byte : arrived_) {
    if (byte.lineError) lineErrorNote_ = true;
    // When the buffer is full the newcomer is dropped and the older bytes are kept. A byte with a
    // line error is still stored; the note tells the reader.
    if (receive_.size() >= static_cast<std::size_t>(settings_.bufferSize)) overflowNote_ = true;
    else receive_.push_back(byte.value);
  }
}

std::uint8_t CatLink::readByte() { return readByte(settings_.readTimeoutMs); }

std::uint8_t CatLink::readByte(int timeoutMs) {
  return traced([&] {
    if (!open_) throw RunTimeError(err::kBadFileNameOrNumber, "read on a closed link");
    return readByteUntraced(timeoutMs);
  });
}

int CatLink::discardInput(int quietMs, int limitMs, Quiet quiet) {
  return traced([&] {
    if (!open_) throw RunTimeError(err::kBadFileNameOrNumber, "discard on a closed link");
    const std::int64_t start = clock_.nowMs();
    std::int64_t lastByte = start;
    int discarded = 0;
    for (;;) {
      pumpReceive();
      if (!receive_.empty()) {
        discarded += static_cast<int>(receive_.size());
        receive_.clear();
        lastByte = clock_.nowMs();
      }
      // Cleared on each round, so that errors on bytes thrown away here are not raised by the next
      // readByte.
      lineErrorNote_ = false;
      overflowNote_ = false;
      const std::int64_t now = clock_.nowMs();
      // A quiet line costs no wait; the first byte found starts the wait for quiet.
      const bool waitsForQuiet = discarded > 0 || quiet == Quiet::Always;
      // With quietMs 50 and limitMs 300, bytes at 0, 40 and 80 ms end the wait at 130. Bytes that
      // keep coming end it at 300.
      if (!waitsForQuiet || now - lastByte >= quietMs || now - start >= limitMs) {
        if (discarded > 0) trace_.event("discarded " + std::to_string(discarded) + " bytes waiting on the line");
        return discarded;
      }
      stop_.throwIfRequested();
      device_.waitReadable(
          static_cast<int>(std::min<std::int64_t>(quietMs - (now - lastByte), limitMs - (now - start))));
    }
  });
}

std::uint8_t CatLink::readByteUntraced(int timeoutMs) {
  const std::int64_t start = clock_.nowMs();
  for (;;) {
    pumpReceive();
    pumpTransmit();
    // The notes come before the buffer, so an error is raised ahead of good bytes that arrived
    // earlier. Raising clears the note, and those bytes can be read by the next call.
    if (lineErrorNote_) {
      lineErrorNote_ = false;
      overflowNote_ = false;
      throw RunTimeError(err::kDeviceIoError, "line error: framing error, overrun or break received");
    }
    if (overflowNote_) {
      overflowNote_ = false;
      throw RunTimeError(err::kCommunicationBufferOverflow,
                         "a byte arrived with " + std::to_string(settings_.bufferSize) + " unread");
    }
    // Looked at before the time, which is what lets a timeout of 0 return a byte that has already
    // arrived.
    if (!receive_.empty()) {
      const std::uint8_t byte = receive_.front();
      receive_.pop_front();
      return byte;
    }
    const std::int64_t waited = clock_.nowMs() - start;
    if (waited >= timeoutMs)
      throw RunTimeError(err::kDeviceTimeout, "no byte received within " + std::to_string(timeoutMs) + " ms");
    stop_.throwIfRequested();
    // Reached only when no byte is waiting, so a watch that raises does not cost a byte already
    // received.
    if (readWatch_) readWatch_();
    int wait = static_cast<int>(timeoutMs - waited);
    if (!transmit_.empty()) wait = std::min(wait, kLookAgainMs);  // keep the transmitter going
    if (readWatch_) wait = std::min(wait, kReadWatchStepMs);
    device_.waitReadable(wait);
  }
}

}  // namespace frgcat
