// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one failure type of frgcat: an error number with its fixed message.
#include <stdexcept>
#include <string>
#include <string_view>

namespace frgcat {

namespace err {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kCommunicationBufferOverflow = 69;
}  // namespace err

// The message that belongs to an error number ("Illegal function call" for 5);
// "Unprintable error" for a number frgcat never raises.
std::string_view errorMessage(int number);

// Raised by the operation that fails; unwinds to the error trap. The detail is
// for the trace only (path, errno text), never shown on the screen.
class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int number, std::string detail = {}, std::string advice = {});
  int number() const { return number_; }
  std::string_view message() const { return errorMessage(number_); }
  const std::string& detail() const { return detail_; }
  // What to do about it, when the raiser knew better than the number and the
  // detail tell (the port's owner and group, the setting given); else empty.
  const std::string& advice() const { return advice_; }

 private:
  int number_;
  std::string detail_;
  std::string advice_;
};

// The error as one line, the same in the trace and on standard error:
// "error 24 Device timeout: DSR not raised within 10000 ms", without the
// colon and detail when there is no detail; control bytes in the detail are
// escaped, so that the line stays one line.
std::string errorLine(const RunTimeError& error);

// Ctrl+C in a line input: the program ends through its closing pause.
struct BreakRequested {};

// A terminating signal arrived, or the terminal went away: the program ends
// at once with the terminal given back and the port closed.
struct StopRequested {
  int signal;
};

// The exit status of a program a signal ended, as the shell gives it for one
// the signal killed: 128 and the signal's number.
constexpr int stopExitStatus(int signal) { return 128 + signal; }

}  // namespace frgcat
