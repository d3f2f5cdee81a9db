// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScheduleLoading.h"

#include <cstdio>

#include "core/LoadInterrupt.h"
#include "core/StopRequest.h"
#include "core/TextFile.h"
#include "run/FormInput.h"
#include "run/FormReport.h"
#include "schedule/ScheduleFile.h"

namespace frgcat {

// Turns the schedule the user names into an index that answers for one season. Each early return
// pairs an empty index with an exit status, which callers hand on unchanged.
LoadedSchedule loadSchedule(const ScheduleSettings& settings, const UtcMoment& moment) {
  const std::string shown = settings.path == kStandardStream ? "standard input" : settings.path;
  const FormInput input = readFormInput(settings.path, kLargestSchedule, "not a schedule");
  if (!input.text) return {std::nullopt, input.status};
  ScheduleFile file = parseSchedule(*input.text);
  // Bad lines alone do not stop the load: three bad lines and one good row still give an index and
  // status 0.
  if (file.badLines > 0)
    report(shown + ": " + std::to_string(file.badLines) + (file.badLines == 1 ? " bad line" : " bad lines") +
           " skipped, the first at line " + std::to_string(file.firstBadLine));
  if (file.rows.empty()) {
    report(shown + ": no broadcast in it");
    return {std::nullopt, 2};
  }
  // The rows are moved out, so file.rows must not be used after this.
  return {ScheduleIndex(std::move(file.rows), seasonFor(settings, moment)), 0};
}

}  // namespace frgcat
