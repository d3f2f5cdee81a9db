// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ServerProgram.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ErrorAdvice.h"
#include "core/LogQueue.h"
#include "core/LogText.h"
#include "core/RunTimeError.h"
#include "core/Signals.h"
#include "core/StopRequest.h"
#include "core/WaitSet.h"
#include "receiver/DialFollower.h"
#include "run/EventLogs.h"
#include "run/FormReport.h"
#include "run/NetworkFront.h"
#include "run/PageFront.h"
#include "run/StationLine.h"

namespace frgcat {

namespace {

// How long the last log lines may wait for standard error at the end: a stop
// signal ends the server within a second whatever standard error does.
constexpr int kLastLinesMs = 300;

}  // namespace

int runServer(const ProgramSettings& settings) {
  installSignalHandlers();
  LogQueue queue(STDERR_FILENO);
  StationLine line(settings, LineEnds::None);
  StderrLog log(line.trace, queue);
  std::string problem;
  std::unique_ptr<NetworkFront> network = NetworkFront::open(line, settings, log, problem);
  if (network == nullptr) {
    queue.add(reportLine(settings.listenName + ": cannot listen on " + settings.listen->text + ": " + problem) + "\n");
    queue.drain(kLastLinesMs);
    return 2;
  }
  std::unique_ptr<PageFront> page;
  if (settings.web) {
    page = PageFront::open(line, &network->backend(), settings, log, problem);
    if (page == nullptr) {
      queue.add(cannotServePageLine(settings, problem));
      queue.drain(kLastLinesMs);
      return 2;
    }
    page->shareLineWith(*network);
  }
  log.event("started; listening on " + settings.listen->text + " for the receiver on " + quotedValue(settings.port));
  if (page != nullptr) queue.add(pageAddressLines(*page));

  int status = 0;
  try {
    // The port is held from the start, as rigctld holds it; a port that
    // cannot be had yet is tried again in the background.
    try {
      network->backend().holdOpen();
      log.event("port " + quotedValue(settings.port) + " opened");
    } catch (const RunTimeError& error) {
      // A receiver never reached is not lost: the port is not there yet.
      const std::string advice = adviceFor(error);
      log.event("cannot open " + quotedValue(settings.port) + " yet: " + errorLine(error) + "; trying again" +
                (advice.empty() ? "" : ". " + advice));
    }
    WaitSet waits;
    for (WaitSource* source : network->sources()) waits.add(*source);
    waits.add(queue);
    if (page != nullptr) waits.add(page->source());
    std::optional<DialFollower> follower;
    if (settings.followPeriodMs > 0) {
      follower.emplace(line.receiver, line.live, line.clock, settings.followPeriodMs, line.clock.nowMs(),
                       settings.freshMs);
      follower->tellReads(&network->backend());
      waits.add(*follower);
    }
    serveUntilStopped(waits, line.clock);
  } catch (const StopRequested& stop) {
    log.event("stopped by signal " + std::to_string(stop.signal));
  } catch (const RunTimeError& error) {
    log.event(errorReport(error));
    status = 1;
  }
  page.reset();
  network.reset();  // the clients closed
  line.link.closeLink();
  if (const std::string traceProblem = line.trace.problem(); !traceProblem.empty()) queue.add(traceProblem + "\n");
  queue.drain(kLastLinesMs);
  return status;
}

}  // namespace frgcat
