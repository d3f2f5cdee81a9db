// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel file: the receiver's memory channels as comma-separated values,
//
//   channel,frequency_khz,mode,filter,name
//   1,7050.00,LSB,wide,
//   12,9410.00,AM,narrow,"BBC, evening"
//   VFO,14200.00,USB,wide,
//
// A channel is 1 to 52 or VFO; the frequency is in kHz with up to two
// decimals, 50 to 30000; the mode LSB, USB, CW, AM or FM; the filter wide or
// narrow (empty is wide). Only CW and AM have a narrow filter on the receiver:
// narrow with LSB, USB or FM is refused rather than stored as something else.
// The name is for the operator and never reaches the receiver. Lines whose
// first character other than a blank is # are comments; blank lines are
// skipped; a line may end in CR LF.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/ReceiverData.h"

namespace frgcat {

inline constexpr std::string_view kChannelFileHeader = "channel,frequency_khz,mode,filter,name";
inline constexpr int kVfoRow = 0;  // the channel number of the VFO row

struct ChannelRow {
  int line = 0;                 // in the file, from 1
  int channel = 0;              // 1 to 52, or kVfoRow
  std::uint32_t frequency = 0;  // 10 Hz units
  ModeSetting setting;
  std::string name;
  bool operator==(const ChannelRow&) const = default;
};

struct RowProblem {
  int line = 0;
  std::string reason;
  bool operator==(const RowProblem&) const = default;
};

struct ChannelFile {
  std::vector<ChannelRow> rows;      // in file order
  std::vector<RowProblem> problems;  // every bad line, in file order
};

// Checks the whole text; raises nothing. Rows are only of use when there are
// no problems.
ChannelFile parseChannelFile(std::string_view text);

// The header, a row for every channel that holds a record, then the VFO row;
// frequencies with two decimals, names empty. Problems name the records that
// could not be written as rows frgcat would load back (an unknown mode byte,
// a frequency the receiver cannot hold); the text is then not to be used.
struct ChannelFileText {
  std::string text;
  std::vector<std::string> problems;
};
ChannelFileText formatChannelFile(const StatusBlock& block);

// The VFO of the block as a row of a channel file that puts it back
// ("VFO,7050.00,LSB,wide,the VFO before the load"), its name saying the
// memory channel to recall by hand when the receiver was in memory
// operation; or why it cannot be one (as formatChannelFile says it).
struct VfoRowText {
  std::string row;  // without the line end; empty when there is a problem
  std::string problem;
};
VfoRowText formatVfoToPutBack(const StatusBlock& block);

// "7050.00" for 705000.
std::string formatKilohertz(std::uint32_t frequency);
// The inverse: digits, then optionally a point and one or two digits; nothing
// for any other text. The range is not checked.
std::optional<std::uint32_t> parseKilohertz(std::string_view text);

}  // namespace frgcat
