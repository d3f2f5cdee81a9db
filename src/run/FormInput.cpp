// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FormInput.h"

#include "core/LoadInterrupt.h"
#include "core/StopRequest.h"
#include "core/TextFile.h"
#include "run/FormReport.h"

namespace frgcat {

// Reads the file with a poll for stop signals and turns each failure into an exit status with no
// text, so callers test text first. A stop prints nothing; the other failures are reported before
// returning.
FormInput readFormInput(const std::string& path, std::size_t limit, std::string_view notWhat) {
  try {
    return {readTextFile(path, {limit, stopOrInterruptSignal}), kExitDone};
  } catch (const FileTooLarge& failure) {
    report(std::string(failure.what()) + ": " + std::string(notWhat));
    return {std::nullopt, kExitBadCommandLine};
  } catch (const FileFailure& failure) {
    report(failure.what());
    return {std::nullopt, kExitFailed};
  } catch (const StopRequested& stop) {
    return {std::nullopt, stopExitStatus(stop.signal)};
  }
}

}  // namespace frgcat
