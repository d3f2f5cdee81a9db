// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard input, output and error as a careless caller may leave them.

namespace frgcat {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, before
// anything else is opened: otherwise the serial port or the trace would take
// that number, and be mistaken for the terminal or written over by messages.
// It is opened for the other direction: what the program reads or writes
// there fails as it would have on the closed descriptor.
// Without /dev/null the descriptors stay as found.
void openClosedStandardDescriptors();

}  // namespace frgcat
