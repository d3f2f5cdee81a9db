// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/ErrorAdvice.h"
#include "core/RunTimeError.h"

namespace frgcat {
namespace {

// The colon belongs to the detail: without one, as for the overflow, the line ends after the
// message. The detail is copied as it is, colons included. A number with no message of its own,
// such as 99, still gives a full line with a general text.
TEST(ErrorLine, NumberMessageAndTheDetailAfterAColon) {
  struct Case {
    RunTimeError error;
    std::string_view line;
  } cases[] = {
      {RunTimeError(err::kDeviceTimeout, "DSR not raised within 10000 ms"),
       "error 24 Device timeout: DSR not raised within 10000 ms"},
      {RunTimeError(err::kDeviceUnavailable, "/dev/ttyS1: No such file or directory"),
       "error 68 Device unavailable: /dev/ttyS1: No such file or directory"},
      {RunTimeError(err::kOverflow), "error 6 Overflow"},
      {RunTimeError(99), "error 99 Unprintable error"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorLine(c.error), c.line);
}

// The advice follows the cause, and for 68 it depends on why the port failed.
TEST(ErrorReport, TheCauseThenAdviceChosenByTheDetail) {
  // The three cases with number 68 differ only in the end of their detail: a missing file, a
  // refused permission and a port in use each bring other advice. The report is the line from
  // errorLine, a full stop and the advice. For 99 there is no advice, and then the full stop is
  // left out too, so the report equals the plain line.
  struct Case {
    RunTimeError error;
    std::string_view report;
  } cases[] = {
      {RunTimeError(err::kDeviceUnavailable, "/dev/ttyS1: No such file or directory"),
       "error 68 Device unavailable: /dev/ttyS1: No such file or directory. Set FRGCAT_PORT to your serial "
       "port, for example /dev/ttyUSB0."},
      {RunTimeError(err::kDeviceUnavailable, "/dev/ttyUSB0: Permission denied"),
       "error 68 Device unavailable: /dev/ttyUSB0: Permission denied. Join the dialout group (sudo usermod "
       "-aG dialout $USER, then log in again or run frgcat under sg dialout)."},
      {RunTimeError(err::kDeviceUnavailable, "/dev/ttyUSB0: held by another program"),
       "error 68 Device unavailable: /dev/ttyUSB0: held by another program. Close the other program on the "
       "port, or set FRGCAT_PORT to another serial port."},
      {RunTimeError(err::kDeviceTimeout, "DSR not raised within 10000 ms"),
       "error 24 Device timeout: DSR not raised within 10000 ms. Check that the receiver is switched on, the "
       "cable, the interface's power and its DSR bridge (key I, page 2)."},
      {RunTimeError(99), "error 99 Unprintable error"},
  };
  // No trace is needed to find a failing case, since the message prints both texts in full.
  for (const Case& c : cases) EXPECT_EQ(errorReport(c.error), c.report);
}

}  // namespace
}  // namespace frgcat
