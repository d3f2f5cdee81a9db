// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which of the receiver's filters a client's passband selects, and the
// passband each mode and filter stands for when read back.
//   LSB, USB  2400 Hz (one filter)
//   CW        2400 Hz normal, 500 Hz narrow
//   AM        6000 Hz normal, 2400 Hz narrow
//   FM        15000 Hz (one filter)
// A passband of 0 asks for the normal filter; a width at or below the narrow
// filter's selects it; any wider width the normal one. -1 is "no change" to
// the protocol's clients: settingForPassband gives the normal filter for it,
// and the caller keeps the filter in use where the mode has it.
#include <optional>

#include "receiver/ReceiverData.h"

namespace frgcat {

int passbandOf(ModeSetting setting);
// Nothing for a passband below -1.
std::optional<ModeSetting> settingForPassband(Mode mode, long passband);
inline constexpr long kPassbandNoChange = -1;
// CW and AM have a narrow filter.
bool hasNarrowFilter(Mode mode);

}  // namespace frgcat
