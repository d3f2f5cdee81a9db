// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Terminal input bytes to PC key texts: one character (code 1-255) for a key
// with a character, or code 0 and the PC scan code for one without. Pure: bytes
// and the time they arrived in, key texts out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frgcat {

class KeyDecoder {
 public:
  // Bytes that arrived at nowMs; each completed key text is appended to keys.
  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<std::string>& keys);
  // No bytes came by nowMs: an Esc alone for 50 ms of quiet becomes the Esc key.
  void expire(std::int64_t nowMs, std::vector<std::string>& keys);
  // How long to wait for the rest of a pending sequence, in ms: 0 to 50, even
  // when the clock went back since the bytes came; -1 when none is pending.
  int msUntilExpiry(std::int64_t nowMs) const;
  void reset();

 private:
  std::string pending_;
  std::int64_t pendingSinceMs_ = 0;
};

}  // namespace frgcat
