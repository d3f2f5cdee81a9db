// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A terminal for tests: records what is written; hands out scripted input.
// A read with nothing scripted advances the fake clock by its timeout, so a
// wait for a key costs no real time.
#include <deque>
#include <string>
#include <string_view>

#include "FakeClock.h"
#include "console/Terminal.h"
#include "core/RunTimeError.h"

namespace frgcat::testing {

class FakeTerminal final : public Terminal {
 public:
  explicit FakeTerminal(FakeClock& clock) : clock_(clock) {}

  void write(std::string_view bytes) override {
    written += bytes;
    ++writes;
  }
  bool read(std::string& out, int timeoutMs) override {
    if (!input_.empty() && input_.front().empty()) {  // a scripted quiet read
      input_.pop_front();
      clock_.advance(timeoutMs);
      return false;
    }
    if (input_.empty()) {
      ++emptyReads;
      if (emptyReads > maxEmptyReads) throw StopRequested{1};  // a test that waits forever
      clock_.advance(timeoutMs);
      return false;
    }
    out += input_.front();
    input_.pop_front();
    return true;
  }
  bool inputWaiting() override { return !input_.empty() && !input_.front().empty(); }
  void suspend() override { ++suspends; }
  bool takeResize() override {
    bool r = resizePending;
    resizePending = false;
    return r;
  }

  // Each call is one chunk, as one read() would see it.
  void type(std::string_view bytes) {
    if (!bytes.empty()) input_.emplace_back(bytes);
  }
  // Nothing arrives for the next reads reads, each waiting its whole time-out.
  void quiet(int reads) {
    for (int i = 0; i < reads; ++i) input_.emplace_back();
  }
  bool inputLeft() const { return !input_.empty(); }

  std::string written;
  int writes = 0;
  int suspends = 0;
  int emptyReads = 0;
  int maxEmptyReads = 100000;
  bool resizePending = false;

 private:
  FakeClock& clock_;
  std::deque<std::string> input_;
};

}  // namespace frgcat::testing
