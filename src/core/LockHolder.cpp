// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LockHolder.h"

#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace frgcat {

// "1: FLOCK  ADVISORY  WRITE 1234 00:1e:4 0 EOF": the file system's device
// in hex and the inode.
std::optional<long> lockHolder(const struct stat& file) {
  char node[64];
  std::snprintf(node, sizeof node, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long>(file.st_ino));
  std::ifstream in("/proc/locks");
  for (std::string line; std::getline(in, line);) {
    if (line.find("->") != std::string::npos) continue;  // one waiting for the lock, not its holder
    std::istringstream fields(line);
    std::string number, kind, advisory, access, where;
    long pid = 0;
    if (fields >> number >> kind >> advisory >> access >> pid >> where && where == node && pid > 0) return pid;
  }
  return std::nullopt;
}

}  // namespace frgcat
