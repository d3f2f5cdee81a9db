// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortHolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/LockHolder.h"

namespace frgcat {

namespace {

// Names the process that keeps a serial port busy, for the message shown to the user. heldBy asks
// lockHolder first and, without an answer, walks the descriptors under /proc until one refers to
// the same port. The process's name is then read from its comm file. Where any step yields
// nothing, the message suggests fuser instead.
std::optional<std::string> processName(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

// Character devices are compared by device number, so two nodes for one port match; anything else
// by file system and inode.
bool samePort(const struct stat& a, const struct stat& port) {
  if (S_ISCHR(a.st_mode) && S_ISCHR(port.st_mode)) return a.st_rdev == port.st_rdev;
  return a.st_dev == port.st_dev && a.st_ino == port.st_ino;
}

bool holdsOpen(long pid, const struct stat& port) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;  // another user's: not to be seen
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    struct stat info {};
    // stat follows the descriptor's link to the open file itself, so the path it was opened by
    // does not matter.
    if (stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && samePort(info, port)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The first other process with the port open among those whose descriptors may be read.
std::optional<long> openHolder(const struct stat& port) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  std::optional<long> holder;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Keeps entries that are numbers throughout, leaving out names like "self", and skips this
    // process.
    if (end == entry->d_name || *end != '\0' || pid == getpid()) continue;
    if (holdsOpen(pid, port)) {
      holder = pid;
      break;
    }
  }
  closedir(proc);
  return holder;
}

}  // namespace

std::string heldBy(const std::string& path) {
  struct stat port {};
  if (stat(path.c_str(), &port) == 0) {
    std::optional<long> pid = lockHolder(port);
    if (!pid) pid = openHolder(port);
    // The process may have ended since it was found; without a name the general message is used.
    if (pid)
      if (const std::optional<std::string> name = processName(*pid))
        return "held by " + *name + " (pid " + std::to_string(*pid) + ")";
  }
  return "held by another program (try: fuser -v " + path + ")";
}

}  // namespace frgcat
