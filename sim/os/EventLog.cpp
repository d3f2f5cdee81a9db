// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/EventLog.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

#include "core/RunTimeError.h"

namespace frgcat::sim {

// Formats events as text and appends them to a log file, each stamped with the time since startNs.
// With an empty path the constructor opens nothing, and write() returns at once while no file is
// open.
std::string hexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", b);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

std::string formatLogLine(std::int64_t elapsedNs, std::string_view text) {
  // Nanoseconds are cut, not rounded: 1,234,567,890 ns gives "1.234567". The fraction is padded to
  // six digits, so 50 microseconds reads "0.000050".
  const std::int64_t micros = elapsedNs / 1000;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%lld.%06lld ", static_cast<long long>(micros / 1'000'000),
                static_cast<long long>(micros % 1'000'000));
  return std::string(stamp).append(text).append("\n");
}

EventLog::EventLog(const std::string& path, std::int64_t startNs) : startNs_(startNs) {
  if (path.empty()) return;
  // An earlier log at this path is emptied, and each write then goes to the file's current end.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) throw RunTimeError(err::kBadFileNameOrNumber, path + ": " + strerror(errno));
}

EventLog::~EventLog() {
  if (fd_ >= 0) ::close(fd_);
}

void EventLog::write(std::int64_t nowNs, std::string_view text) {
  if (fd_ < 0) return;
  const std::string line = formatLogLine(nowNs - startNs_, text);
  std::size_t done = 0;
  while (done < line.size()) {
    // write() may take part of the line, so the loop goes on from done. Any error but an
    // interruption drops the rest of the line without telling the caller.
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace frgcat::sim
