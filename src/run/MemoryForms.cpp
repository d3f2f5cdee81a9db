// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/MemoryForms.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/ErrorAdvice.h"
#include "core/LoadInterrupt.h"
#include "core/StopRequest.h"
#include "core/TextFile.h"
#include "memory/ChannelFile.h"
#include "memory/ChannelListing.h"
#include "memory/ChannelLoader.h"
#include "receiver/PossibleReadings.h"
#include "run/FormReport.h"

namespace frgcat {

namespace {

// Carries out the memory forms on a receiver and turns each outcome into messages and an exit
// status. Saving and listing read one status block, close the receiver and then write. Loading
// checks the whole file first, then hands the rows to a ChannelLoader, whose callbacks show
// progress and the earlier VFO. Errors and stops arrive as exceptions, and each form catches them
// itself, since what must be said about the receiver's state differs.
int reportError(Trace& trace, const RunTimeError& error) {
  report(trace, errorReport(error));  // the cause, then what to do about it
  return 1;
}

int reportStop(Trace& trace, const StopRequested& stop) {
  trace.event("stopped by signal " + std::to_string(stop.signal));
  return stopExitStatus(stop.signal);
}

// "1-4, 7, 9-10": in order, runs of consecutive numbers joined.
std::string channelList(std::vector<int> channels) {
  if (channels.empty()) return "none";
  std::sort(channels.begin(), channels.end());
  std::string text;
  // Each pass takes one run from i to last: 9, 1, 2, 10, 3 sorts to 1, 2, 3, 9, 10 and gives "1-3,
  // 9-10". A repeated number does not extend a run.
  for (std::size_t i = 0; i < channels.size();) {
    std::size_t last = i;
    while (last + 1 < channels.size() && channels[last + 1] == channels[last] + 1) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(channels[i]);
    if (last > i) text += "-" + std::to_string(channels[last]);
    i = last + 1;
  }
  return text;
}

// After a failure or a stop in the middle of a load.
std::string whatIsLeft(const ChannelLoader& loader) {
  // Asks the loader whether anything was changed, not whether the written list is empty: the VFO
  // may have moved before a first channel was written.
  if (!loader.changedReceiver()) return "nothing written";
  return "channels written: " + channelList(loader.written()) + "; the VFO is not put back";
}

// Standard output, or the reason it failed on standard error; the exit status.
int writeStandardOutput(Trace& trace, const std::string& text) {
  // Only FileFailure is handled here; listMemory calls this inside its own try, where
  // StopRequested becomes an exit status.
  try {
    writeTextFile(std::string(kStandardStream), text, stopOrInterruptSignal);
    return 0;
  } catch (const FileFailure& failure) {
    report(trace, failure.what());
    return 1;
  }
}

// A full channel file is under 4 KiB: anything much larger is something else.
constexpr std::size_t kLargestChannelFile = std::size_t{1} << 20;

// The file as messages name it.
std::string shownName(const std::string& path) { return path == kStandardStream ? "standard input" : path; }

}  // namespace

CheckedRows checkedRows(const std::string& path) {
  const std::string shown = shownName(path);
  ChannelFile file;
  try {
    file = parseChannelFile(readTextFile(path, {kLargestChannelFile, stopOrInterruptSignal}));
  } catch (const FileTooLarge& failure) {
    report(std::string(failure.what()) + ": not a channel file");
    return {std::nullopt, kExitBadCommandLine};
  } catch (const FileFailure& failure) {
    report(failure.what());
    // The defaults of CheckedRows: no rows and status 1.
    return {};
  } catch (const StopRequested& stop) {
    return {std::nullopt, stopExitStatus(stop.signal)};
  }
  // Every bad row is reported before giving up, so the user can mend them in one go; the form is
  // "name:7: reason".
  for (const RowProblem& problem : file.problems)
    report(shown + ":" + std::to_string(problem.line) + ": " + problem.reason);
  if (!file.problems.empty()) {
    report(shown + ": " + std::to_string(file.problems.size()) +
           (file.problems.size() == 1 ? " bad row" : " bad rows") + ", nothing sent");
    return {};
  }
  // Rows are set even when the file holds none, so a caller can tell an empty file from a failed
  // one.
  return {file.rows, 0};
}

namespace {

// Before a load changes it, the VFO as a row to put it back by hand, should
// the load be ended by a signal that leaves no time to (SIGKILL, SIGTERM).
void sayVfoBefore(Trace& trace, const StatusBlock& block) {
  const VfoRowText vfo = formatVfoToPutBack(block);
  // The row goes out without the program's prefix so that it can be copied as it stands; only a
  // problem gets the prefix.
  say(trace, vfo.problem.empty() ? vfo.row : reportLine(vfo.problem));
}

// Rewrites one line in place on a terminal, and prints a line for each step when standard error
// goes elsewhere.
class ProgressLine {
 public:
  ProgressLine() : overwrite_(isatty(STDERR_FILENO) == 1) {}
  void show(const LoadProgress& progress) {
    // This is a printf format, not finished text: reportLine only adds the prefix, which must
    // therefore hold no percent sign. The values are filled in below.
    const std::string line = reportLine("channel %zu of %zu, %.1f s left");
    // The two trailing spaces cover what a longer line left behind, as when "10.0 s left" becomes
    // "9.9 s left".
    std::fprintf(stderr, ("%s" + line + "%s").c_str(), overwrite_ ? "\r" : "", progress.channel, progress.count,
                 progress.secondsLeft, overwrite_ ? "  " : "\n");
    shown_ = true;
  }
  // A terminal's line is ended before anything else is said.
  void end() {
    // Ends the line only if one is open, so a call before any progress, or a second call, prints
    // nothing.
    if (overwrite_ && shown_) std::fputc('\n', stderr);
    shown_ = false;
  }

 private:
  bool overwrite_;
  bool shown_ = false;
};

}  // namespace

int saveMemory(Receiver& receiver, Trace& trace, const std::string& path) {
  // Checked before the status request: a folder that is not there is said
  // with nothing sent.
  if (const std::string why = unwritableReason(path); !why.empty()) {
    report(trace, "cannot write " + path + ": " + why + "; nothing sent");
    return 2;
  }
  try {
    const StatusBlock block = readPossibleStatusBlock(receiver);
    // Closed as soon as the block is in hand, so a write that waits, as on a FIFO, does not keep
    // the port.
    receiver.close();
    const ChannelFileText file = formatChannelFile(block);
    // One channel that cannot be written as a row refuses the whole save, and a file already at
    // path stays as it was.
    if (!file.problems.empty()) {
      for (const std::string& problem : file.problems) report(trace, problem);
      report(trace, "nothing written");
      return 1;
    }
    // Polls the stop request alone; the separate Ctrl+C handling is put in place only for a load.
    writeTextFile(path, file.text, [] { return processStopRequest().signal(); });
    return 0;
  } catch (const RunTimeError& error) {
    return reportError(trace, error);
  } catch (const StopRequested& stop) {
    return reportStop(trace, stop);
  } catch (const FileFailure& failure) {
    report(trace, failure.what());
    return 1;
  }
}

int listMemory(Receiver& receiver, Trace& trace) {
  try {
    const StatusBlock block = readPossibleStatusBlock(receiver);
    receiver.close();
    return writeStandardOutput(trace, formatChannelListing(block));
  } catch (const RunTimeError& error) {
    return reportError(trace, error);
  } catch (const StopRequested& stop) {
    return reportStop(trace, stop);
  }
}

int loadMemory(Receiver& receiver, Trace& trace, const std::string& path) {
  // Comes before any use of the receiver, so a bad file costs no traffic.
  const CheckedRows checked = checkedRows(path);
  if (!checked.rows) return checked.status;
  const std::vector<ChannelRow>* rows = &*checked.rows;
  // An empty file is not a failure: there is nothing to do, and the status is 0.
  if (rows->empty()) {
    report(shownName(path) + " holds no rows, nothing sent");
    return 0;
  }
  // The loader's callbacks refer to trace and progress in this function and are set before run(),
  // which calls them.
  ChannelLoader loader(receiver, *rows);
  ProgressLine progress;
  loader.onStopAsked(interruptAsked);
  loader.onBeforeFirstFrame([&](const StatusBlock& block) { sayVfoBefore(trace, block); });
  loader.onProgress([&](const LoadProgress& p) {
    trace.event("load: channel " + std::to_string(p.channel) + " of " + std::to_string(p.count));
    progress.show(p);
  });
  try {
    const LoadOutcome outcome = loader.run();
    // Ends the terminal's progress line before the result is reported, as both catch blocks do
    // too; otherwise the message would continue on that line.
    progress.end();
    const std::size_t count = loader.written().size();
    switch (outcome.result) {
      case LoadOutcome::Result::Loaded:
        report(trace, std::to_string(count) + (count == 1 ? " channel" : " channels") + " loaded from " +
                          shownName(path) + " and read back as written");
        return 0;
      case LoadOutcome::Result::NotReadBack:
        report(trace, "channels that do not read back as written: " + channelList(outcome.notReadBack));
        return 1;
      // Ctrl+C between channels comes back as a result, and the VFO is restored; a stop signal or
      // an error arrives as an exception below and leaves it as it is.
      case LoadOutcome::Result::Interrupted:
        if (!loader.changedReceiver()) report(trace, "stopped; nothing written");
        else report(trace, "stopped; channels written: " + channelList(loader.written()) + "; the VFO is put back");
        // Channels written before the stop may still have failed their check, so they are named as
        // well.
        if (!outcome.notReadBack.empty())
          report(trace, "channels that do not read back as written: " + channelList(outcome.notReadBack));
        // SIGINT is 2, so the status is 130.
        return stopExitStatus(SIGINT);
      case LoadOutcome::Result::DialLocked:
        report(trace, "the dial is locked: unlock it (key 8) and load again; nothing written");
        return 1;
    }
    return 1;
  } catch (const RunTimeError& error) {
    progress.end();
    reportError(trace, error);
    // Follows the cause with how far the load got, since the receiver may now hold a mix of old
    // and new channels.
    report(trace, whatIsLeft(loader));
    return 1;
  } catch (const StopRequested& stop) {
    progress.end();
    report(trace, "stopped; " + whatIsLeft(loader));
    return reportStop(trace, stop);
  }
}

int printLoadFrames(const std::string& path) {
  const CheckedRows checked = checkedRows(path);
  if (!checked.rows) return checked.status;
  Trace noTrace;  // a dry run opens no port, so there is no link to trace
  return writeStandardOutput(noTrace, loadFramesText(*checked.rows, shownName(path)));
}

}  // namespace frgcat
