// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/StateFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "core/RunTimeError.h"

namespace frgcat::sim {

namespace {
// Builds the whole dump in memory, writes it to a temporary file and renames that over the path.
// System errors become exceptions that name the file concerned; fail reads errno, so it has to
// directly follow the failed call.
[[noreturn]] void fail(const std::string& path) {
  throw RunTimeError(err::kBadFileNameOrNumber, path + ": " + strerror(errno));
}

void writeAll(int fd, const std::string& text, const std::string& path) {
  std::size_t done = 0;
  // write may take only part of the text, so each round resumes at done.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(path);
    done += static_cast<std::size_t>(n);
  }
}
}  // namespace

void writeStateFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\n");
  // In the same directory as the target, because rename cannot cross file systems.
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail(temporary);
  try {
    writeAll(fd, text, temporary);
  } catch (...) {
    ::close(fd);
    unlink(temporary.c_str());
    throw;
  }
  // close can report a delayed write error, so it is checked before the old dump is replaced.
  if (::close(fd) != 0) fail(temporary);
  if (rename(temporary.c_str(), path.c_str()) != 0) fail(path);
}

}  // namespace frgcat::sim
