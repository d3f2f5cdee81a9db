// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace frgcat {

namespace {
bool gClosedAtStart[3] = {false, false, false};
}  // namespace

void openClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    gClosedAtStart[fd] = true;
    // The lowest free number: fd itself, as those below it are open. Opened
    // the other way round, so that a read of input or a write of output
    // still fails as on the closed descriptor (Bad file descriptor), and
    // --help >&- still says it could not write.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened < 0) return;
    if (opened != fd) {
      dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool wasClosedAtStart(int fd) { return fd >= STDIN_FILENO && fd <= STDERR_FILENO && gClosedAtStart[fd]; }

int standardDescriptorNamed(const std::string& path) {
  static const char* const kNames[3] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    const std::string number = std::to_string(fd);
    if (path == kNames[fd] || path == "/dev/fd/" + number || path == "/proc/self/fd/" + number) return fd;
  }
  return -1;
}

}  // namespace frgcat
