// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state dump that tests read while the simulator runs.
#include <string>
#include <vector>

namespace frgcat::sim {

// Replaces the file with the lines, each ended by a line feed. Written under
// a temporary name and renamed, so a reader sees the old dump or the new one,
// never half of one. Raises RunTimeError 52 when it cannot be written; the
// old file then stays.
void writeStateFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace frgcat::sim
