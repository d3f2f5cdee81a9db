// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ErrorAdvice.h"

namespace frgcat {

namespace {

// Chooses the advice printed after an error. errorReport joins the error line with what adviceFor
// returns, which prefers the raiser's own text and otherwise asks errorAdvice; that goes by the
// number and, for an unavailable device, hands the detail to portAdvice. The match is a
// case-sensitive substring search, so rewording a detail where it is raised can change the advice.
bool mentions(std::string_view detail, std::string_view what) { return detail.find(what) != std::string_view::npos; }

// The first match wins; a detail that matches nothing, such as a missing node, gets the general
// hint about FRGCAT_PORT.
std::string portAdvice(std::string_view detail) {
  if (mentions(detail, "Permission denied"))
    return "Join the dialout group (sudo usermod -aG dialout $USER, then log in again or run frgcat under "
           "sg dialout).";
  if (mentions(detail, "held by"))
    return "Close the other program on the port, or set FRGCAT_PORT to another serial port.";
  if (mentions(detail, "not a serial port"))
    return "Set FRGCAT_PORT to your serial port, for example /dev/ttyUSB0; this one is no serial device.";
  return "Set FRGCAT_PORT to your serial port, for example /dev/ttyUSB0.";
}

}  // namespace

std::string errorAdvice(int number, std::string_view detail) {
  switch (number) {
    case err::kIllegalFunctionCall:
    case err::kOverflow: return "Type a channel from 1 to 52.";
    case err::kDeviceTimeout:
      return "Check that the receiver is switched on, the cable, the interface's power and its DSR bridge "
             "(key I, page 2).";
    case err::kDeviceIoError:
      return "Plug the adapter back in if it was unplugged; otherwise check the speed of the receiver's CAT "
             "port and the cable.";
    case err::kDeviceUnavailable: return portAdvice(detail);
    case err::kCommunicationBufferOverflow:
      return "The receiver sent without being asked: check that nothing else drives the line.";
    // Numbers without a case here, such as kBadFileNameOrNumber, give an empty string, and
    // errorReport then adds nothing.
    default: return {};
  }
}

std::string adviceFor(const RunTimeError& error) {
  return error.advice().empty() ? errorAdvice(error.number(), error.detail()) : error.advice();
}

// Error 6 without detail or own advice gives "error 6 Overflow. Type a channel from 1 to 52."
std::string errorReport(const RunTimeError& error) {
  std::string line = errorLine(error);
  const std::string advice = adviceFor(error);
  if (!advice.empty()) line += ". " + advice;
  return line;
}

}  // namespace frgcat
