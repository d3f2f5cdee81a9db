// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A symlink to the port under a fixed name, for the duration of the run.
#include <string>

namespace frgcat::sim {

class PortSymlink {
 public:
  // Makes path a symlink to target, replacing a symlink already there.
  // Raises RunTimeError 55 when path exists and is not a symlink, 52 when
  // the link cannot be made; nothing is changed then.
  PortSymlink(std::string path, const std::string& target);
  // Removes the link if it still points to the target.
  ~PortSymlink();
  PortSymlink(const PortSymlink&) = delete;
  PortSymlink& operator=(const PortSymlink&) = delete;

 private:
  std::string path_;
  std::string target_;
};

}  // namespace frgcat::sim
