#include "console/Console.h"

#include <algorithm>
#include <vector>

#include "core/Signals.h"

namespace frgcat {

namespace {

// Spares the processor in the callers' busy polling. A key, a signal or the
// deadline of a lone Esc ends the wait at once, so its length costs no
// latency; every wake-up costs processor time, so it is long.
constexpr int kPollWaitMs = 100;
// Keys beyond are dropped. Input is read only when the buffer is empty, so
// this bounds one read's worth, a paste included.
constexpr std::size_t kKeyboardBuffer = 4096;

}  // namespace

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

Console::Console(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

void Console::beep() { pendingOutput_ += '\a'; }

std::string Console::pollKey() {
  throwIfStopRequested();
  flush();
  if (keys_.empty()) {
    int waitMs = kPollWaitMs;
    const int expiry = decoder_.msUntilExpiry(clock_.nowMs());
    if (expiry >= 0) waitMs = std::min(waitMs, expiry);
    collectInput(waitMs);
  }
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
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
  for (std::string& k : fresh)
    if (keys_.size() < kKeyboardBuffer) keys_.push_back(std::move(k));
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
  if (terminal_.takeResize()) {
    out += "\x1b[2J";  // a resized terminal may have moved or lost what it showed
    renderer_.invalidate();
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

void Console::addWaitSource(WaitSource& source) { sources_.push_back(&source); }

void Console::removeWaitSource(WaitSource& source) { std::erase(sources_, &source); }

void Console::collectInput(int timeoutMs) {
  std::string bytes;
  const bool arrived = sources_.empty() ? terminal_.read(bytes, timeoutMs) : readServingSources(bytes, timeoutMs);
  throwIfStopRequested();  // a signal cuts the wait short
  std::vector<std::string> keys;
  if (arrived) decoder_.feed(bytes, clock_.nowMs(), keys);
  decoder_.expire(clock_.nowMs(), keys);
  for (std::string& key : keys)
    if (keys_.size() < kKeyboardBuffer) keys_.push_back(std::move(key));
}

bool Console::readServingSources(std::string& bytes, int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<std::size_t> firsts;
  firsts.reserve(sources_.size() + 1);
  for (WaitSource* source : sources_) {
    firsts.push_back(fds.size());
    const int due = source->watch(fds, clock_.nowMs());
    if (due >= 0) timeoutMs = std::min(timeoutMs, due);
  }
  firsts.push_back(fds.size());
  const bool arrived = terminal_.readWatching(bytes, timeoutMs, fds);
  throwIfStopRequested();
  // A key always comes first: the sources wait for the next quiet moment.
  if (arrived) return true;
  const std::span<const pollfd> all(fds);
  const std::vector<WaitSource*> sources = sources_;  // a source may remove itself while served
  for (std::size_t i = 0; i < sources.size(); ++i)
    sources[i]->serve(all.subspan(firsts[i], firsts[i + 1] - firsts[i]), clock_.nowMs());
  return false;
}

}  // namespace frgcat
