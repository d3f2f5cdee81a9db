// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line forms that scan without a screen:
//   --scan FROM TO STEP [--mode MODE] [options]
//   --scan-memory [--skip LIST] [--names FILE] [options]
// with the options --dwell MS, --output FILE, --plot FILE.svg and
// --stop-at LEVEL. Pure: words in, the scan or a complaint out.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "receiver/ReceiverData.h"

namespace frgcat {

inline constexpr int kDefaultDwellMs = 50;
inline constexpr int kLongestDwellMs = 2000;
inline constexpr std::size_t kMostSweepPoints = 100'000;

struct ScanCommand {
  enum class Form { None, Sweep, Memory };
  Form form = Form::None;
  // The sweep, in 10 Hz units.
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::uint32_t step = 0;
  std::optional<ModeSetting> mode;  // nothing: the mode the receiver is in
  // The memory scan.
  std::set<int> skip;
  std::string namesPath;  // empty: no names
  // Both.
  int dwellMs = kDefaultDwellMs;
  std::string outputPath;  // empty or "-": standard output
  std::string plotPath;    // empty: no picture
  std::optional<int> stopAt;
  std::string error;  // a bad command line: what was wrong, one line
};

// The words after the program name. Form::None with no error when neither
// --scan nor --scan-memory is among them: the words are then another form's.
// "--name VALUE" and "--name=VALUE" both work.
ScanCommand parseScanCommand(std::span<const std::string_view> words);

// The frequencies of a sweep: FROM, then a STEP at a time up to TO.
std::size_t sweepPointCount(const ScanCommand& command);
std::uint32_t sweepFrequency(const ScanCommand& command, std::size_t index);

// "LSB", "USB", "CW", "CW-N", "AM", "AM-N", "FM" (the names --mode takes).
std::optional<ModeSetting> scanModeFromName(std::string_view name);
std::string scanModeName(ModeSetting setting);

// "3,5-7,51": channels 1 to 52; nothing for a list with anything else in it.
std::optional<std::set<int>> parseChannelList(std::string_view text);

// Why --plot does not take the name (the picture is SVG, and its name must
// say so), or empty.
std::string plotNameProblem(std::string_view name);

// The lines of --help that describe the scans.
extern const std::string_view kScanUsage;

}  // namespace frgcat
