#include "link/Trace.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frgcat {

namespace {
double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
}  // namespace

Trace::Trace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "frgcat: trace %s: %s (trace off)\n", path.c_str(), std::strerror(errno));
    return;
  }
  file_ = fdopen(fd, "a");
  if (file_ == nullptr) {
    std::fprintf(stderr, "frgcat: trace %s: %s (trace off)\n", path.c_str(), std::strerror(errno));
    ::close(fd);
    return;
  }
  std::setvbuf(file_, nullptr, _IOLBF, 0);
  startSeconds_ = monotonicSeconds();
  event("trace started, pid " + std::to_string(getpid()));
}

Trace::~Trace() {
  if (file_ != nullptr) std::fclose(file_);
}

void Trace::event(std::string_view text) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "[%9.3f] %.*s\n", monotonicSeconds() - startSeconds_, static_cast<int>(text.size()), text.data());
  std::fflush(file_);
}

void Trace::bytes(std::string_view direction, const std::uint8_t* data, std::size_t size) {
  if (file_ == nullptr || size == 0) return;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line(direction);
  line.reserve(direction.size() + 3 * size);
  for (std::size_t i = 0; i < size; ++i) {
    line += ' ';
    line += kHex[data[i] >> 4];
    line += kHex[data[i] & 0x0F];
  }
  event(line);
}

}  // namespace frgcat
