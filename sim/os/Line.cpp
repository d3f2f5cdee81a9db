// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/Line.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "core/RunTimeError.h"

namespace frgcat::sim {

// Moves bytes through a descriptor the caller has made non-blocking. Both functions retry a call
// interrupted by a signal, take would-block as a normal result and throw on other errors. Reading
// stops after one successful read, while writing goes on until all is taken or no more fits.
std::size_t readWithoutWaiting(int fd, std::uint8_t* buffer, std::size_t size, const std::string& what) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    // End of input also gives 0, so a caller cannot tell it from nothing waiting.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    throw RunTimeError(err::kDeviceIoError, "read " + what + ": " + strerror(errno));
  }
}

std::size_t writeWithoutWaiting(int fd, const std::uint8_t* data, std::size_t size, const std::string& what) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    throw RunTimeError(err::kDeviceIoError, "write " + what + ": " + strerror(errno));
  }
  // May be short: if 3 of 5 bytes fit, this is 3 and the caller still has 2 to send.
  return written;
}

}  // namespace frgcat::sim
