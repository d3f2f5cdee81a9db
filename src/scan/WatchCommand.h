// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The watch from the command line:
//   --watch F1,F2,... [--mode MODE] | --watch-memory [--skip LIST]
//   --every S [--for DURATION] [--dwell MS] --output FILE.csv [--plot FILE.svg]
// Pure: words in, the watch or a complaint out.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/ReceiverData.h"

namespace frgcat {

inline constexpr int kLongestRoundSeconds = 86'400;
inline constexpr std::int64_t kLongestWatchSeconds = 366LL * 86'400;
inline constexpr std::size_t kMostWatchFrequencies = 100;

struct WatchCommand {
  enum class Form { None, Frequencies, Memory };
  Form form = Form::None;
  std::vector<std::uint32_t> frequencies;  // 10 Hz units, in the order given
  std::optional<ModeSetting> mode;         // --watch: nothing is the receiver's mode
  std::set<int> skip;                      // --watch-memory
  int everySeconds = 0;
  std::optional<std::int64_t> forSeconds;  // nothing: until stopped
  int dwellMs = 50;
  std::string outputPath;
  std::string plotPath;  // empty: no picture
  std::string error;     // one line; exit 2
};

// Form::None with no error when neither --watch nor --watch-memory is among
// the words.
WatchCommand parseWatchCommand(std::span<const std::string_view> words);

// "90", "90s", "15m", "8h" as seconds; nothing for anything else or 0.
std::optional<std::int64_t> parseDuration(std::string_view text);

extern const std::string_view kWatchUsage;

}  // namespace frgcat
