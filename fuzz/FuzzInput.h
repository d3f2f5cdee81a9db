// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: a reader that takes the fuzzer's bytes from the
// front, so that a seed file can be written by hand, and a check that stops
// the run with a message libFuzzer keeps next to the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace frgcat::fuzz {

// Every read past the end gives zeros, so a short input is still a whole script.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::size_t left() const { return size_ - at_; }

  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  // Little-endian; the reads are sequenced, as operands of | are not.
  std::uint16_t u16() {
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  std::uint32_t u32() {
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
  }
  std::int32_t i32() {
    const std::uint32_t bits = u32();
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  float f32() {
    const std::uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Up to count bytes, fewer at the end of the input.
  std::string_view bytes(std::size_t count) {
    if (count > left()) count = left();
    const std::string_view out(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return out;
  }
  // A length byte, then that many bytes.
  std::string_view counted() { return bytes(byte()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

[[noreturn]] inline void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace frgcat::fuzz

// For the checking code of a target: its branches are no coverage to chase,
// and its comparisons would only slow the run down.
#define FUZZ_ORACLE __attribute__((no_sanitize("coverage")))

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::frgcat::fuzz::fail(__FILE__, __LINE__, #condition))
