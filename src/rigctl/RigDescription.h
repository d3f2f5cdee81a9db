// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a client learns of the receiver when it connects: the state dump
// (ranges, modes, filters, capability masks, key=value lines ending in
// "done") and the caps dump loggers read.
#include <string_view>

namespace frgcat {

// The VFO names the state dump's mask holds, as \get_vfo_list gives them.
inline constexpr std::string_view kVfoList = "VFOA VFO MEM";

std::string_view rigDumpState();
// Without the closing RPRT line, which the reply adds.
std::string_view rigDumpCaps();

}  // namespace frgcat
