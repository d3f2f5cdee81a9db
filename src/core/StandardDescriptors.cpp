// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace frgcat {

void openClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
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

}  // namespace frgcat
