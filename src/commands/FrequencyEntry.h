#pragma once
#include <optional>
#include <string_view>

#include "control/Program.h"
#include "link/CatFrame.h"

namespace frgcat {

// The set-frequency frame for an entry in whole kHz, or nothing when the entry
// would not make a sound five-byte frame: not zero to five digits, or 30000
// and above (no tens-of-MHz digit for it).
std::optional<CatFrame> frequencyFrame(std::string_view entry);

// Key "/": asks for the frequency in rows 22-23 and sends its frame; refused
// entries beep and are asked again. Leaves the window at rows 22-23 and the
// link closed. Raises the link's errors (68 or 24 before the question).
void enterFrequency(Program& program);

}  // namespace frgcat
