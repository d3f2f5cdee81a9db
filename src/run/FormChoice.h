// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forms of the program a command line asks for (the server, the memory
// forms, the scans, the schedule's forms): each is a whole run of its own,
// so two given at once are refused in one message naming both.
#include <span>
#include <string>
#include <string_view>

namespace frgcat {

// "--scan and --save-memory go one at a time", the first two forms the words
// name in their order; empty when they name at most one.
std::string twoFormsAtOnce(std::span<const std::string_view> words);

}  // namespace frgcat
