// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScheduleLoading.h"

#include <cstdio>

#include "core/LoadInterrupt.h"
#include "core/StopRequest.h"
#include "core/TextFile.h"
#include "run/FormReport.h"
#include "schedule/ScheduleFile.h"

namespace frgcat {

LoadedSchedule loadSchedule(const ScheduleSettings& settings, const UtcMoment& moment) {
  const std::string shown = settings.path == kStandardStream ? "standard input" : settings.path;
  std::string text;
  try {
    text = readTextFile(settings.path, {kLargestSchedule, stopOrInterruptSignal});
  } catch (const FileTooLarge& failure) {
    report(std::string(failure.what()) + ": not a schedule");
    return {std::nullopt, 2};
  } catch (const FileFailure& failure) {
    report(failure.what());
    return {std::nullopt, 1};
  } catch (const StopRequested& stop) {
    return {std::nullopt, stopExitStatus(stop.signal)};
  }
  ScheduleFile file = parseSchedule(text);
  if (file.badLines > 0)
    report(shown + ": " + std::to_string(file.badLines) + (file.badLines == 1 ? " bad line" : " bad lines") +
           " skipped, the first at line " + std::to_string(file.firstBadLine));
  if (file.rows.empty()) {
    report(shown + ": no broadcast in it");
    return {std::nullopt, 2};
  }
  return {ScheduleIndex(std::move(file.rows), seasonFor(settings, moment)), 0};
}

}  // namespace frgcat
