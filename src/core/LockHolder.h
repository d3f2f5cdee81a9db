// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who holds a lock (flock or POSIX) on a file, as the kernel lists it in
// /proc/locks: for naming who holds a port, and for the simulator's pty to
// tell a holder that is gone from one that has only opened it again.
#include <sys/stat.h>

#include <optional>

namespace frgcat {

// The pid of the process whose lock is on the file of that stat (its
// st_dev and st_ino); nothing when none is listed or /proc cannot be read.
std::optional<long> lockHolder(const struct stat& file);

}  // namespace frgcat
