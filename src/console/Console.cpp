// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/Console.h"

#include <algorithm>
#include <vector>

namespace frgcat {

namespace {

// Spares the processor in the callers' busy polling. A key, a signal or the
// deadline of a lone Esc ends the wait at once, so its length costs no
// latency; every wake-up costs processor time, so it is long.
constexpr int kPollWaitMs = 100;
// Keys beyond are dropped. Input is read only when the buffer is empty, so
// this bounds one read's worth, a paste included.
constexpr std::size_t kKeyboardBuffer = 4096;
// The reads that take all that is waiting at once; more than a paste of
// 16 kB is left for the next time.
constexpr int kDrainReads = 64;

constexpr std::string_view kSuspendKey = "\x1a";

}  // namespace

Console::Console(Terminal& terminal, Clock& clock, const StopRequest& stop)
    : terminal_(terminal), clock_(clock), stop_(stop) {}

void Console::beep() { pendingOutput_ += '\a'; }

std::string Console::pollKey() { return nextKey(false); }

std::string Console::nextKey(bool drain) {
  stop_.throwIfRequested();
  flush();
  if (keys_.empty()) collectInput(pollWaitMs(), drain);
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string Console::pollCommandKey(std::size_t typeAhead) {
  std::string key = nextKey(true);
  if (key.empty()) return key;
  std::size_t run = 0;
  while (run < keys_.size() && keys_[run] == key) ++run;
  const std::size_t kept = typeAhead > 0 ? typeAhead - 1 : 0;
  if (run > kept) {
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(kept), keys_.begin() + static_cast<std::ptrdiff_t>(run));
    if (refusedAt_ != quietWaits_) beep();  // one bell for a burst, however many reads it takes
    refusedAt_ = quietWaits_;
  }
  return key;
}

int Console::pollWaitMs() const {
  int waitMs = kPollWaitMs;
  const int expiry = decoder_.msUntilExpiry(clock_.nowMs());
  if (expiry >= 0) waitMs = std::min(waitMs, expiry);
  return waitMs;
}

std::string Console::waitKey() {
  for (;;) {
    std::string key = pollKey();  // each call waits a little on the terminal
    if (!key.empty()) return key;
  }
}

bool Console::takeWaitingKey(std::string_view key) {
  std::string bytes;
  std::vector<std::string> fresh;
  if (terminal_.inputWaiting() && terminal_.read(bytes, 0)) decoder_.feed(bytes, clock_.nowMs(), fresh);
  queueKeys(fresh);
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  if (found == keys_.end()) return false;
  keys_.erase(found);
  return true;
}

void Console::discardKeys() {
  std::string stale;
  while (terminal_.read(stale, 0)) stale.clear();
  decoder_.reset();
  keys_.clear();
}

void Console::setCursorShape(CursorShape shape) { cursorShape_ = shape; }

void Console::flush() {
  std::string out = std::move(pendingOutput_);
  pendingOutput_.clear();
  // A resized terminal may have moved or lost what it showed; and all of a
  // larger one is cleared, not only the 80x25 corner drawn on.
  if (terminal_.takeResize() || repaintAll_) {
    out += "\x1b[2J";
    renderer_.invalidate();
    repaintAll_ = false;
  }
  renderer_.render(screen_, cursorShape_, out);
  if (!out.empty()) terminal_.write(out);
}

void Console::finish() {
  std::string out = std::move(pendingOutput_);
  pendingOutput_.clear();
  // Shown at the console's cursor, then handed back to the terminal's own shape.
  renderer_.render(screen_, CursorShape::Underline, out);
  out += "\x1b[0 q";
  terminal_.write(out);
}

void Console::addWaitSource(WaitSource& source) { waits_.add(source); }

void Console::removeWaitSource(WaitSource& source) { waits_.remove(source); }

void Console::collectInput(int timeoutMs, bool drain) {
  std::string bytes;
  const bool arrived = waits_.empty() ? terminal_.read(bytes, timeoutMs) : readServingSources(bytes, timeoutMs);
  stop_.throwIfRequested();  // a signal cuts the wait short
  if (!arrived) ++quietWaits_;
  if (arrived && drain)
    for (int i = 0; i < kDrainReads && terminal_.inputWaiting() && terminal_.read(bytes, 0); ++i) {
    }
  std::vector<std::string> keys;
  if (arrived) decoder_.feed(bytes, clock_.nowMs(), keys);
  decoder_.expire(clock_.nowMs(), keys);
  queueKeys(keys);
}

void Console::queueKeys(std::vector<std::string>& keys) {
  for (std::string& key : keys) {
    // Ctrl+Z suspends, as in any program of a job-control shell: the
    // terminal's own signal keys are off, so that Ctrl+C reaches the questions.
    if (key == kSuspendKey) {
      terminal_.suspend();
      continue;
    }
    if (keys_.size() < kKeyboardBuffer) keys_.push_back(std::move(key));
  }
}

bool Console::readServingSources(std::string& bytes, int timeoutMs) {
  std::vector<pollfd> fds;
  timeoutMs = waits_.watch(fds, timeoutMs, clock_.nowMs());
  const bool arrived = terminal_.readWatching(bytes, timeoutMs, fds);
  stop_.throwIfRequested();
  // A key always comes first: the sources wait for the next quiet moment.
  if (arrived) return true;
  waits_.serve(fds, clock_.nowMs());
  return false;
}

}  // namespace frgcat
