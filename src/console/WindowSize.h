// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of the operator's terminal in character cells, and the size the
// screen needs.
namespace frgcat {

struct WindowSize {
  int columns = 0;
  int rows = 0;
};

inline constexpr WindowSize kScreenSize{80, 25};

inline bool hasRoom(WindowSize size) { return size.columns >= kScreenSize.columns && size.rows >= kScreenSize.rows; }

}  // namespace frgcat
