// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory channels for the page: the 52 channels as a table and as the
// channel file --save-memory writes; an uploaded channel file checked and
// shown as --load-memory --dry-run shows it; and, asked again, loaded as
// --load-memory loads it. The receiver's operations raise what they raise.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "memory/ChannelFile.h"
#include "receiver/Receiver.h"

namespace frgcat {

// {"type":"memories","channels":[...],"csv":"...","problems":[...]}: each
// channel {"channel":7,"khz":"9410.00","mode":"AM","filter":"narrow"}, or
// {"channel":8,"empty":true}; the names are the file's, not the receiver's.
nlohmann::json memoryTable(const StatusBlock& block);

// A channel file checked: the dry run's text, or every bad line's reason.
struct CheckedUpload {
  std::vector<ChannelRow> rows;
  std::string dryRun;                 // empty when there are problems
  std::vector<std::string> problems;  // "line 3: ..."
};
CheckedUpload checkUpload(std::string_view csv);

// Loads rows as --load-memory does; what came of it, in a line.
std::string loadChannels(Receiver& receiver, const std::vector<ChannelRow>& rows);

}  // namespace frgcat
