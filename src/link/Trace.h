#pragma once
// The opt-in trace of the link (FRGCAT_TRACE): one line per event with a
// monotonic time stamp in seconds since the trace began. Without a file it does nothing and costs nothing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace frgcat {

class Trace {
 public:
  Trace() = default;  // disabled
  // Appends to path; a path that cannot be opened leaves the trace disabled
  // and says so on stderr.
  explicit Trace(const std::string& path);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool enabled() const { return file_ != nullptr; }
  void event(std::string_view text);
  // "tx" or "rx" and the bytes as hex.
  void bytes(std::string_view direction, const std::uint8_t* data, std::size_t size);

 private:
  std::FILE* file_ = nullptr;
  double startSeconds_ = 0;  // stamps count from the opening of the trace
};

}  // namespace frgcat
