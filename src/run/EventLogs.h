// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the network front's events go: under the screen only into the trace
// (the terminal is the screen's); in the server also on standard error, one
// "frgcat: ..." line each, for the journal, through a queue the server's wait
// writes only as standard error takes it.
#include <string>

#include "core/LogQueue.h"
#include "core/LogText.h"
#include "core/Trace.h"
#include "net/ServerLog.h"
#include "run/FormReport.h"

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
  StderrLog(Trace& trace, LogQueue& queue) : trace_(trace), queue_(queue) {}
  void event(const std::string& text) override {
    const std::string line = printableLine(text);
    queue_.add(reportLine(line) + "\n");
    trace_.event("server: " + line);
  }

 private:
  Trace& trace_;
  LogQueue& queue_;
};

}  // namespace frgcat
