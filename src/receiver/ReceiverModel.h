// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver frgcat drives, as one value. Today it holds the line its CAT
// socket asks for, which the station's link is opened with; the frame table,
// the answers' layouts, the range and the memories follow it there, one at a
// time, so that a sibling on the same five-byte frames is one more value (see
// docs/ARCHITECTURE.md, "The next receiver").
#include <string_view>

#include "link/LineSettings.h"
#include "receiver/ReceiverLine.h"

namespace frgcat {

struct ReceiverModel {
  std::string_view name;
  LineSettings line;
};

inline constexpr ReceiverModel kFrg100{.name = "Yaesu FRG-100", .line = line::kLineSettings};

}  // namespace frgcat
