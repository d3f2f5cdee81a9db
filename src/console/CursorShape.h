// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace frgcat {

// Hidden except while a line input waits: underline with insert off, block with it on.
enum class CursorShape { Hidden, Underline, Block };

}  // namespace frgcat
