// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the network front's events go: under the screen only into the trace
// (the terminal is the screen's); in the server also on standard error, one
// "frgcat: ..." line each, for the journal.
#include <cstdio>
#include <string>

#include "core/Trace.h"
#include "net/ServerLog.h"

namespace frgcat {

class TraceLog final : public ServerLog {
 public:
  explicit TraceLog(Trace& trace) : trace_(trace) {}
  void event(const std::string& text) override { trace_.event("network: " + text); }

 private:
  Trace& trace_;
};

class StderrLog final : public ServerLog {
 public:
  explicit StderrLog(Trace& trace) : trace_(trace) {}
  void event(const std::string& text) override {
    std::fprintf(stderr, "frgcat: %s\n", text.c_str());
    std::fflush(stderr);
    trace_.event("server: " + text);
  }

 private:
  Trace& trace_;
};

}  // namespace frgcat
