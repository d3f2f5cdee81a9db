// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line forms that read a schedule without a receiver's scan:
//   --on-air [KHZ] [--at HHMM] [--date YYYY-MM-DD]
//   --plan-memory [--at HHMM] [--date YYYY-MM-DD] [--from KHZ --to KHZ]
//                 [--language L] [--target T] [--heard SCAN.csv [--level N]]
//                 [--first C] [--output FILE]
// Pure: words in, the form or a complaint out.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "schedule/OnAir.h"

namespace frgcat {

struct ScheduleCommand {
  enum class Form { None, OnAir, Plan };
  Form form = Form::None;
  std::optional<std::uint32_t> frequency;  // --on-air KHZ, 10 Hz units
  std::optional<int> atMinute;             // --at: minutes after 0000 UTC
  struct Date {
    int year = 0, month = 0, day = 0;
  };
  std::optional<Date> date;
  // The plan.
  std::optional<std::uint32_t> from;
  std::optional<std::uint32_t> to;
  std::string language;
  std::string target;
  std::string heardPath;
  int level = 0;
  int first = 1;
  std::string outputPath;  // empty or "-": standard output
  std::string error;       // one line; exit 2
};

// Form::None with no error when neither form is among the words.
ScheduleCommand parseScheduleCommand(std::span<const std::string_view> words);

// The moment the form asks about: now (seconds since 1970, UTC), with the
// minute of --at and the date of --date put in.
UtcMoment askedMoment(const ScheduleCommand& command, std::int64_t nowSeconds);

// The lines of --help that describe the schedule and its forms.
extern const std::string_view kScheduleUsage;

}  // namespace frgcat
