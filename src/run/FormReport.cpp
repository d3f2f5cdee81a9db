// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FormReport.h"

#include <cstdio>

namespace frgcat {

namespace {
// Puts this prefix on reports and sends them to standard error, through say() when the trace gets
// them too. say() itself adds no prefix, so its callers supply one where it is wanted.
constexpr std::string_view kProgramPrefix = "frgcat: ";
}  // namespace

std::string reportLine(std::string_view text) { return std::string(kProgramPrefix) + std::string(text); }

void report(std::string_view text) { std::fprintf(stderr, "%s\n", reportLine(text).c_str()); }

void report(Trace& trace, std::string_view text) { say(trace, reportLine(text)); }

void say(Trace& trace, const std::string& text) {
  trace.event(text);
  std::fprintf(stderr, "%s\n", text.c_str());
}

int badCommandLine(std::string_view text) {
  report(text);
  return kExitBadCommandLine;
}

}  // namespace frgcat
