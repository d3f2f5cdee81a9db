// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-terminal outlives the programs that open it, and so does the
// exclusive mode (TIOCEXCL) of a program killed while it held the port:
// every later opening but root's would be refused. A real port forgets the
// mode at its last close. This watch does that for the simulator's pty, on
// a thread of its own, so that the receiver's loop never wakes or waits for
// it: at each close of the slave it looks at the mode, and ends it when the
// flock(2) that every program of frgcat's takes with it is held by nobody or
// by a process on its way out.
#include <functional>
#include <string>
#include <thread>

namespace frgcat::sim {

class GoneHolderWatch {
 public:
  // Watches the slave at slavePath; ended is called, on the watch's thread,
  // each time it ends a mode. Raises RunTimeError 68 when the watch cannot
  // be set up; nothing is left open then.
  GoneHolderWatch(const std::string& slavePath, std::function<void()> ended);
  // Stops the thread and waits for it.
  ~GoneHolderWatch();
  GoneHolderWatch(const GoneHolderWatch&) = delete;
  GoneHolderWatch& operator=(const GoneHolderWatch&) = delete;

 private:
  void run();
  void lookAtTheMode();

  int slave_ = -1;   // a descriptor of the watch's own, for the ioctls
  int closes_ = -1;  // inotify on the slave's path
  int stop_[2]{-1, -1};
  std::function<void()> ended_;
  std::thread thread_;
};

}  // namespace frgcat::sim
