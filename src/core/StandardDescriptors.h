// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard input, output and error as a careless caller may leave them.
#include <string>

namespace frgcat {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, before
// anything else is opened: otherwise the serial port or the trace would take
// that number, and be mistaken for the terminal or written over by messages.
// It is opened for the other direction: what the program reads or writes
// there fails as it would have on the closed descriptor.
// Without /dev/null the descriptors stay as found.
void openClosedStandardDescriptors();
// Whether descriptor 0, 1 or 2 was closed when openClosedStandardDescriptors
// looked: what stands there now is /dev/null, and a file named as that
// descriptor ("-", /dev/stdout, /dev/fd/1) must not pass for it.
bool wasClosedAtStart(int fd);
// The descriptor 0, 1 or 2 a path names as a standard stream (/dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or -1.
int standardDescriptorNamed(const std::string& path);

}  // namespace frgcat
