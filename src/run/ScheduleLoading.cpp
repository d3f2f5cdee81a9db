// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScheduleLoading.h"

#include <cstdio>

#include "core/LoadInterrupt.h"
#include "core/StopRequest.h"
#include "core/TextFile.h"
#include "schedule/ScheduleFile.h"

namespace frgcat {

LoadedSchedule loadSchedule(const ScheduleSettings& settings, const UtcMoment& moment) {
  const std::string shown = settings.path == kStandardStream ? "standard input" : settings.path;
  std::string text;
  try {
    text = readTextFile(settings.path, {kLargestSchedule, stopOrInterruptSignal});
  } catch (const FileTooLarge& failure) {
    std::fprintf(stderr, "frgcat: %s: not a schedule\n", failure.what());
    return {std::nullopt, 2};
  } catch (const FileFailure& failure) {
    std::fprintf(stderr, "frgcat: %s\n", failure.what());
    return {std::nullopt, 1};
  } catch (const StopRequested& stop) {
    return {std::nullopt, stopExitStatus(stop.signal)};
  }
  ScheduleFile file = parseSchedule(text);
  if (file.badLines > 0)
    std::fprintf(stderr, "frgcat: %s: %d bad %s skipped, the first at line %d\n", shown.c_str(), file.badLines,
                 file.badLines == 1 ? "line" : "lines", file.firstBadLine);
  if (file.rows.empty()) {
    std::fprintf(stderr, "frgcat: %s: no broadcast in it\n", shown.c_str());
    return {std::nullopt, 2};
  }
  return {ScheduleIndex(std::move(file.rows), seasonFor(settings, moment)), 0};
}

}  // namespace frgcat
