// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScanForms.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>

#include "core/ErrorAdvice.h"
#include "core/LoadInterrupt.h"
#include "core/Signals.h"
#include "core/TextFile.h"
#include "memory/ChannelFile.h"
#include "run/FormReport.h"
#include "run/MemoryForms.h"
#include "scan/ScanPlot.h"
#include "scan/ScanStations.h"
#include "scan/Scanner.h"

namespace frgcat {

namespace {

// Names of the channels in a channel file, or the exit status once its
// problems are said.
struct ChannelNames {
  std::map<int, std::string> names;
  int status = 0;
};
ChannelNames channelNames(const std::string& path) {
  if (path.empty()) return {};
  const CheckedRows checked = checkedRows(path);
  if (!checked.rows) return {{}, checked.status};
  ChannelNames out;
  for (const ChannelRow& row : *checked.rows)
    if (row.channel != kVfoRow) out.names[row.channel] = row.name;
  return out;
}

// A file a user named, written as writeTextFile writes it; false once the
// failure is said.
bool writeUserFile(const std::string& path, const std::string& text, Trace& trace) {
  try {
    writeTextFile(path, text, stopOrInterruptSignal);
    return true;
  } catch (const FileFailure& failure) {
    report(trace, failure.what());
  } catch (const StopRequested&) {
    report(trace, path + ": not written, stopped by a signal");
  }
  return false;
}

class ProgressLine {
 public:
  explicit ProgressLine(bool rowsOnStandardOutput)
      : terminal_(isatty(STDERR_FILENO) == 1), rowsHere_(rowsOnStandardOutput && isatty(STDOUT_FILENO) == 1) {}
  void show(const ScanProgress& p) {
    if (!terminal_) return;
    const std::string line = "\r" + reportLine("point %zu of %zu, %s kHz, %.1f s left  ");
    std::fprintf(stderr, line.c_str(), p.point, p.count, formatKilohertz(p.frequency).c_str(), p.secondsLeft);
    shown_ = true;
  }
  // The line is ended before anything else is said.
  void end() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
  }
  // Rows going to the same terminal start on a blank line: the progress line
  // comes back below them.
  void makeWayForRow() {
    if (!shown_ || !rowsHere_) return;
    std::fprintf(stderr, "\r%*s\r", kLineWidth, "");
    shown_ = false;
  }

 private:
  static constexpr int kLineWidth = 79;
  bool terminal_;
  bool rowsHere_;
  bool shown_ = false;
};

// The CSV: on standard output row by row as read, so that a pipe sees each
// at once; into a file whole at the end, replacing it only then.
class CsvOutput {
 public:
  CsvOutput(const ScanCommand& command, bool stations)
      : path_(command.outputPath == "-" ? "" : command.outputPath),
        memory_(command.form == ScanCommand::Form::Memory),
        stations_(stations) {}
  void begin() {
    std::string header = csvHeader(memory_);
    if (stations_) header.insert(header.size() - 1, kStationColumns);
    put(header);
  }
  void add(const ScanRow& row, const OnAirLabel& label) {
    std::string line = csvRow(row, memory_);
    if (stations_) line.insert(line.size() - 1, stationFields(label));
    put(line);
  }
  // Standard output that no longer takes rows (a reader gone from a pipe):
  // the scan stops there.
  bool failed() const { return failed_ != 0; }
  // The file written with what was read; false, said, when it fails.
  bool finish(Trace& trace) {
    if (!path_.empty()) return writeUserFile(path_, text_, trace);
    errno = 0;
    if (failed_ == 0 && std::fflush(stdout) != 0) failed_ = errno != 0 ? errno : EIO;
    if (failed_ == 0) return true;
    report(trace, std::string("standard output: ") + std::strerror(failed_));
    return false;
  }

 private:
  void put(const std::string& text) {
    if (!path_.empty()) {
      text_ += text;
    } else if (failed_ == 0) {
      errno = 0;
      if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        failed_ = errno != 0 ? errno : EIO;
    }
  }
  std::string path_;
  bool memory_;
  bool stations_;
  std::string text_;
  int failed_ = 0;  // the errno of a failed write to standard output
};

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[32] = "";
  if (gmtime_r(&now, &parts) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

PlotTitle plotTitle(const ScanCommand& command, const std::optional<StatusBlock>& found, const std::string& when) {
  PlotTitle title{"memory channels", "", command.dwellMs, when};
  if (command.form == ScanCommand::Form::Sweep) {
    title.what = formatKilohertz(command.from) + " to " + formatKilohertz(command.to) + " kHz in " +
                 formatKilohertz(command.step) + " kHz steps";
    std::optional<ModeSetting> mode = command.mode;
    if (!mode && found) mode = found->operating().setting();
    title.mode = mode ? scanModeName(*mode) : "the receiver's mode";
  }
  return title;
}

bool writePlot(const ScanCommand& command, const std::vector<ScanRow>& rows, const PlotTitle& title,
               const std::vector<std::string>& stations, Trace& trace) {
  if (command.plotPath.empty()) return true;
  const std::string svg = command.form == ScanCommand::Form::Sweep
                              ? sweepPlot(rows, command.from, command.to, title, stations)
                              : memoryPlot(rows, title, stations);
  return writeUserFile(command.plotPath, svg, trace);
}

// The last row read, as its CSV line without the line end.
std::string lastRow(const Scanner& scanner, const ScanCommand& command) {
  std::string text = csvRow(scanner.rows().back(), command.form == ScanCommand::Form::Memory);
  text.pop_back();
  return text;
}

std::string pointsRead(const Scanner& scanner) {
  return std::to_string(scanner.rows().size()) + " of " + std::to_string(scanner.pointCount()) + " points read";
}

// How long a scan that ended in a line fault waits for the receiver to
// answer again, to put it back.
constexpr int kLineBackMs = 5000;

// Every file the scan will write, checked before a frame is sent: a sweep
// of twenty minutes is not lost at its end, and no file it reads is written
// over. 0, or 2 once the problem is said.
int checkTargets(const ScanCommand& command, Trace& trace) {
  struct Target {
    std::string_view flag;
    const std::string& path;
  };
  const Target targets[] = {{"--output", command.outputPath}, {"--plot", command.plotPath}};
  for (const Target& target : targets) {
    if (target.path.empty()) continue;
    if (const std::string why = unwritableReason(target.path); !why.empty()) {
      report(trace, "cannot write " + target.path + ": " + why + "; nothing sent");
      return 2;
    }
    if (!command.namesPath.empty() && sameFile(command.namesPath, target.path)) {
      report(trace, std::string(target.flag) + " " + target.path + " is the --names file " + command.namesPath +
                        ": a scan never writes the file it reads; nothing sent");
      return 2;
    }
  }
  if (!command.outputPath.empty() && !command.plotPath.empty() && command.outputPath != "-" &&
      sameFile(command.outputPath, command.plotPath)) {
    report(trace, "--output and --plot are one file, " + command.plotPath + "; nothing sent");
    return 2;
  }
  return 0;
}

}  // namespace

int runScan(const ScanCommand& command, Receiver& receiver, Clock& clock, Trace& trace, const ScanSchedule& schedule) {
  if (const int status = checkTargets(command, trace); status != 0) return status;
  const ChannelNames names = channelNames(command.namesPath);
  if (names.status != 0) return names.status;
  Scanner scanner(receiver, clock, command, names.names);
  CsvOutput output(command, schedule.index != nullptr);
  std::vector<std::string> stations;  // a row's, by index
  ProgressLine progress(command.outputPath.empty() || command.outputPath == "-");
  std::optional<StatusBlock> found;
  const std::string when = utcNow();
  // Any stop signal stops the scan between points, as Ctrl+C does: it is
  // taken, so that the frames that put the receiver back can still go out,
  // and the form ends with it.
  int stoppedBy = 0;
  scanner.onStopAsked([&output, &stoppedBy] {
    if (const int signal = takeStopSignal(); signal != 0 && stoppedBy == 0) stoppedBy = signal;
    return stoppedBy != 0 || interruptAsked() || output.failed();
  });
  scanner.onFound([&](const StatusBlock& block) {
    found = block;
    report(trace, "the receiver as found: " + describeFound(block));
    if (!block.dialLocked()) output.begin();
  });
  scanner.onProgress([&](const ScanProgress& p) { progress.show(p); });
  scanner.onRow([&](const ScanRow& row) {
    progress.makeWayForRow();
    std::optional<ModeSetting> mode = row.setting;
    if (command.form == ScanCommand::Form::Sweep) mode = command.mode ? command.mode : found->operating().setting();
    const OnAirLabel label =
        stationsAt(schedule, row, mode, utcMomentAt(static_cast<std::int64_t>(std::time(nullptr))));
    stations.push_back(label.station);
    output.add(row, label);
  });
  int status = 0;
  try {
    const ScanOutcome outcome = scanner.run();
    progress.end();
    switch (outcome.result) {
      case ScanOutcome::Result::DialLocked:
        report(trace, "the dial is locked: unlock it (key 8) and scan again; nothing sent");
        return 1;
      case ScanOutcome::Result::StoppedAtLevel:
        report(trace, "meter " + std::to_string(*command.stopAt) + " or more at " + lastRow(scanner, command) +
                          "; the receiver stays there; " + pointsRead(scanner));
        break;
      case ScanOutcome::Result::Interrupted:
        if (stoppedBy != 0) trace.event("stopped by signal " + std::to_string(stoppedBy));
        report(trace, "stopped; " + pointsRead(scanner) + "; " + putBackText(outcome.putBack));
        status = stopExitStatus(stoppedBy != 0 ? stoppedBy : SIGINT);
        break;
      case ScanOutcome::Result::Done: report(trace, pointsRead(scanner) + "; " + putBackText(outcome.putBack)); break;
    }
    if (outcome.putBack.error) {
      report(trace, errorReport(*outcome.putBack.error));
      status = 1;
    }
    if (!outcome.putBack.left.empty()) report(trace, receiverLeftText(outcome.putBack));
    // What could not be put back is a failure, whatever else ended the scan.
    if (!outcome.putBack.notDone.empty() && status == 0) status = 1;
  } catch (const RunTimeError& error) {
    progress.end();
    report(trace, errorReport(error));
    PutBackReport putBack = scanner.putBack();
    if (putBack.error) {
      // The line may come back (a replugged adapter, a receiver switched on
      // again): put back then, when it answers soon enough.
      if (std::optional<PutBackReport> again = scanner.putBackOnceItAnswers(kLineBackMs)) putBack = *again;
    }
    report(trace, pointsRead(scanner) + "; " + putBackText(putBack));
    if (!putBack.left.empty()) report(trace, receiverLeftText(putBack));
    status = 1;
  } catch (const StopRequested& stop) {
    // Stopped in the middle of an exchange: taken, and the receiver put back.
    progress.end();
    const int signal = stoppedBy != 0 ? stoppedBy : stop.signal;
    takeStopSignal();
    trace.event("stopped by signal " + std::to_string(signal));
    try {
      const PutBackReport putBack = scanner.putBack();
      report(trace, "stopped; " + pointsRead(scanner) + "; " + putBackText(putBack));
      if (putBack.error) report(trace, errorReport(*putBack.error));
    } catch (const StopRequested&) {
      report(trace, "stopped again; " + pointsRead(scanner) + "; the receiver is not put back");
    }
    status = stopExitStatus(signal);
  }
  if (!found) return status;
  // Both are written even when the first fails.
  const bool csvWritten = output.finish(trace);
  const bool plotWritten = writePlot(command, scanner.rows(), plotTitle(command, found, when), stations, trace);
  const bool written = csvWritten && plotWritten;
  // Ctrl+C keeps its status; a failed output is a failure otherwise.
  if (!written && (status == 0 || output.failed())) status = 1;
  return status;
}

}  // namespace frgcat
