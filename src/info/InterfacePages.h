// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <span>
#include <string_view>

#include "console/Console.h"

namespace frgcat {

// The text of the three pages, as written (box-drawing characters in UTF-8).
std::span<const std::string_view> interfacePage1();
std::span<const std::string_view> interfacePage2();
std::span<const std::string_view> interfacePage3();

// Key "I": the wiring diagram, the construction hints and the closing page,
// each closed with ENTER. Leaves the window at rows 1-25 in 14, 1, 1. Touches
// neither the link nor the receiver.
void showInterfacePages(Console& console);

}  // namespace frgcat
