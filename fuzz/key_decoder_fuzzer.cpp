// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal bytes at arbitrary times through the key decoder. Every key must
// be well formed, a chunk fed whole must give the same keys as the same
// bytes fed one at a time at the same moment (a read may split a sequence
// anywhere), and plain ASCII typed with nothing pending comes out as itself.
//
// Input, repeated: a control byte c; the clock moves on by c >> 2 ms, then
//   c & 3 == 0: a length byte and that many bytes arrive now
//   c & 3 == 1: a quiet moment: expire(now)
//   c & 3 == 2: the clock jumps by a signed 32-bit number of ms (4 bytes)
//   c & 3 == 3: reset()
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "console/KeyDecoder.h"

namespace {

using frgcat::KeyDecoder;
using frgcat::fuzz::FuzzInput;

constexpr int kQuietMs = 50;  // an Esc alone waits this long for the rest

// One character of code 1-255, or code 0 and a scan code.
bool wellFormed(const std::string& key) {
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0' && key[1] != '\0';
}

// Bytes that stand for themselves: ASCII without Esc and Delete.
bool plainCharacters(std::string_view bytes) {
  for (const char c : bytes)
    if (c == '\x1b' || c == '\x7f' || static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Each of them as its own key; a NUL is no key at all.
std::vector<std::string> keysOf(std::string_view bytes) {
  std::vector<std::string> keys;
  for (const char c : bytes)
    if (c != '\0') keys.emplace_back(1, c);
  return keys;
}

void checkKeys(const std::vector<std::string>& whole, const std::vector<std::string>& split) {
  for (const std::string& key : whole) FUZZ_CHECK(wellFormed(key));
  FUZZ_CHECK(whole == split);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  KeyDecoder whole;  // each chunk at once
  KeyDecoder split;  // each chunk byte by byte
  std::int64_t now = 0;
  std::int64_t lastFeed = 0;  // when bytes last arrived
  std::vector<std::string> wholeKeys;
  std::vector<std::string> splitKeys;

  while (!in.empty()) {
    const std::uint8_t control = in.byte();
    now += control >> 2;
    wholeKeys.clear();
    splitKeys.clear();
    switch (control & 3) {
      case 0: {
        const std::string_view bytes = in.counted();
        const bool idle = whole.msUntilExpiry(now) == -1;
        whole.feed(bytes, now, wholeKeys);
        if (idle && plainCharacters(bytes)) FUZZ_CHECK(wholeKeys == keysOf(bytes));
        for (const char c : bytes) split.feed(std::string_view(&c, 1), now, splitKeys);
        if (!bytes.empty()) lastFeed = now;
        break;
      }
      case 1:
        whole.expire(now, wholeKeys);
        split.expire(now, splitKeys);
        if (now - lastFeed >= kQuietMs) FUZZ_CHECK(whole.msUntilExpiry(now) == -1);
        break;
      case 2: now += in.i32(); break;
      case 3:
        whole.reset();
        split.reset();
        FUZZ_CHECK(whole.msUntilExpiry(now) == -1);
        break;
    }
    checkKeys(wholeKeys, splitKeys);
    const int wait = whole.msUntilExpiry(now);
    FUZZ_CHECK(wait == split.msUntilExpiry(now));
    // Also after the clock was jumped back: the wait is a terminal time-out.
    FUZZ_CHECK(wait >= -1 && wait <= kQuietMs);
  }
  return 0;
}
