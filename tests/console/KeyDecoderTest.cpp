// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/KeyDecoder.h"

namespace frgcat {
namespace {

// Feeds terminal bytes to `KeyDecoder` and checks the keys that come out, with time passed in as
// plain numbers so no test has to sleep. A key is either one byte or a zero byte followed by a
// code, and the helpers here build both forms. `feed` appends the keys it can settle and holds
// back an unfinished sequence; `expire` settles what is held once 50 ms have passed without more
// bytes. The shared table drives both the whole-sequence test and the one that splits each
// sequence.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }
std::string ch(int code) { return std::string(1, static_cast<char>(code)); }

// Each read is fed and expired at the same instant, and the clock moves on only afterwards. A
// sequence still unfinished after the last read is therefore not in the result.
std::vector<std::string> decode(const std::vector<std::string>& reads, std::int64_t gapMs = 0) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  std::int64_t now = 5000;
  for (const std::string& bytes : reads) {
    decoder.feed(bytes, now, keys);
    decoder.expire(now, keys);
    now += gapMs;
  }
  return keys;
}

struct KeyCase {
  std::string bytes;
  std::string key;
};

// Every sequence the decoder knows, with what it stands for.
const std::vector<KeyCase>& sequenceTable() {
  // Built on first use and shared by the two table tests. Where a hex escape is followed by a
  // letter such as `a`, the literal is split in two, because the compiler would take the letter as
  // another hex digit. Modifiers matter for some keys only: `1;5D` has a code of its own, 115,
  // while `1;5A` gives the same 72 as the plain key.
  static const std::vector<KeyCase> table = {
      {"\x1b[A", scan(72)},
      {"\x1b[B", scan(80)},
      {"\x1b[C", scan(77)},
      {"\x1b[D", scan(75)},
      {"\x1bOA", scan(72)},
      {"\x1bOB", scan(80)},
      {"\x1bOC", scan(77)},
      {"\x1bOD", scan(75)},
      {"\x1b[1~", scan(71)},
      {"\x1b[H", scan(71)},
      {"\x1bOH", scan(71)},
      {"\x1b[7~", scan(71)},
      {"\x1b[4~", scan(79)},
      {"\x1b[F", scan(79)},
      {"\x1bOF", scan(79)},
      {"\x1b[8~", scan(79)},
      {"\x1b[2~", scan(82)},
      {"\x1b[3~", scan(83)},
      {"\x1b[5~", scan(73)},
      {"\x1b[6~", scan(81)},
      {"\x1bOP", scan(59)},
      {"\x1bOQ", scan(60)},
      {"\x1bOR", scan(61)},
      {"\x1bOS", scan(62)},
      {"\x1b[11~", scan(59)},
      {"\x1b[12~", scan(60)},
      {"\x1b[13~", scan(61)},
      {"\x1b[14~", scan(62)},
      {"\x1b[15~", scan(63)},
      {"\x1b[17~", scan(64)},
      {"\x1b[18~", scan(65)},
      {"\x1b[19~", scan(66)},
      {"\x1b[20~", scan(67)},
      {"\x1b[21~", scan(68)},
      {"\x1b[23~", scan(133)},
      {"\x1b[24~", scan(134)},
      {"\x1b[[A", scan(59)},
      {"\x1b[[E", scan(63)},
      {"\x1b[1;5D", scan(115)},
      {"\x1b[1;5C", scan(116)},
      {"\x1b[1;5F", scan(117)},
      {"\x1b[4;5~", scan(117)},
      {"\x1b[1;5H", scan(119)},
      {"\x1b[1;5~", scan(119)},
      {"\x1b[6;5~", scan(118)},
      {"\x1b[5;5~", scan(132)},
      {"\x1b[1;2A", scan(72)},
      {"\x1b[1;3B", scan(80)},
      {"\x1b[1;5A", scan(72)},
      {"\x1b[1;6C", scan(77)},
      {"\x1bq", scan(16)},
      {"\x1bw", scan(17)},
      {"\x1bp", scan(25)},
      {"\x1b"
       "a",
       scan(30)},
      {"\x1bl", scan(38)},
      {"\x1bz", scan(44)},
      {"\x1bm", scan(50)},
      {"\x1bX", scan(45)},
      {"\x7f", ch(8)},
      {"\r", ch(13)},
      {"\n", ch(10)},
      {"\t", ch(9)},
      {"\x03", ch(3)},
      {"q", "q"},
      {"Q", "Q"},
      {"5", "5"},
      {"\xC3\xA4", ch(0x84)},
      {"\xC3\x9C", ch(0x9A)},
      {"\xE2\x94\x80", ch(0xC4)},
      {"\xC2\xB0", ch(0xF8)},
  };
  return table;
}

TEST(KeyDecoder, TableOfSequences) {
  for (const KeyCase& c : sequenceTable()) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(decode({c.bytes}), std::vector<std::string>{c.key});
  }
}

TEST(KeyDecoder, SequenceSplitAtAnyPointDecodesTheSame) {
  for (const KeyCase& c : sequenceTable()) {
    // Starts at 1 so that neither half is empty; one-byte entries have no cut and are skipped, and
    // a four-byte one is cut in three places.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " cut at " + std::to_string(cut));
      // The 20 ms gap is shorter than the 50 ms quiet, so even a cut right after Esc must not turn
      // it into a key.
      EXPECT_EQ(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}, 20), std::vector<std::string>{c.key});
    }
  }
}

TEST(KeyDecoder, KeysInOneReadComeOutInOrder) {
  EXPECT_EQ(decode({"a\x1b[Ab\r"}), (std::vector<std::string>{"a", scan(72), "b", ch(13)}));
  // The final `~` closes the first sequence, so the repeat starts afresh instead of joining it.
  EXPECT_EQ(decode({"\x1b[15~\x1b[15~"}), (std::vector<std::string>{scan(63), scan(63)}));
}

TEST(KeyDecoder, EscAloneAfterQuiet) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  decoder.feed("\x1b", 1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.msUntilExpiry(1000), 50);
  // The limit is inclusive: at 1049 one millisecond is left, at 1050 the key comes out.
  decoder.expire(1049, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.msUntilExpiry(1049), 1);
  decoder.expire(1050, keys);
  EXPECT_EQ(keys, std::vector<std::string>{ch(27)});
  EXPECT_EQ(decoder.msUntilExpiry(1050), -1);
}

// The wait is a terminal time-out, and a negative one means nothing is pending.
TEST(KeyDecoder, WaitStaysWithinTheQuietWhenTheClockWentBack) {
  struct Case {
    std::int64_t fedAtMs;
    std::int64_t nowMs;
  };
  // Fed at 1000 and asked at 900, a plain subtraction would give a wait of 150, so the result has
  // to be held to 50. The other two differences do not fit in 32 bits, which catches a narrowing
  // done before the limit is applied.
  for (const Case c : {Case{1000, 900}, Case{5'000'000'000, 0}, Case{5'000'000'000, 5'000'000'000 - 3'000'000'000}}) {
    SCOPED_TRACE(std::to_string(c.fedAtMs) + " then " + std::to_string(c.nowMs));
    KeyDecoder decoder;
    std::vector<std::string> keys;
    decoder.feed("\x1b", c.fedAtMs, keys);
    EXPECT_EQ(decoder.msUntilExpiry(c.nowMs), 50);
  }
}

TEST(KeyDecoder, EscAsAPrefixWithinTheQuiet) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  decoder.feed("\x1b", 1000, keys);
  decoder.expire(1040, keys);
  decoder.feed("[B", 1040, keys);
  EXPECT_EQ(keys, std::vector<std::string>{scan(80)});
}

TEST(KeyDecoder, EscFollowedLateIsEscThenTheKey) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  decoder.feed("\x1b", 1000, keys);
  decoder.feed("x", 1200, keys);  // no expire in between: the feed notices the quiet itself
  EXPECT_EQ(keys, (std::vector<std::string>{ch(27), "x"}));
}

TEST(KeyDecoder, EscPairsAndEscBeforeOtherBytes) {
  // The second Esc settles the first as a key and then begins the cursor sequence itself.
  EXPECT_EQ(decode({"\x1b\x1b[A"}), (std::vector<std::string>{ch(27), scan(72)}));
  // Esc with a letter makes one Alt key, but with a digit it stays two keys.
  EXPECT_EQ(decode({"\x1b"
                    "1"}),
            (std::vector<std::string>{ch(27), "1"}));
  EXPECT_EQ(decode({"\x1b\r"}), (std::vector<std::string>{ch(27), ch(13)}));
}

TEST(KeyDecoder, ShortEscapePrefixesExpireSensibly) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  // Cut off here, the two bytes are a complete Alt key, so the quiet yields one code; `\x1b[`
  // below has no such meaning and comes out as two keys.
  decoder.feed("\x1bO", 0, keys);  // Alt+O, or the start of a cursor key
  decoder.expire(60, keys);
  EXPECT_EQ(keys, std::vector<std::string>{scan(24)});
  keys.clear();
  decoder.feed("\x1b[", 100, keys);
  decoder.expire(160, keys);
  EXPECT_EQ(keys, (std::vector<std::string>{ch(27), "["}));
  keys.clear();
  decoder.feed("\x1b[1;", 200, keys);  // a sequence broken off for good
  // Two bytes of a three-byte character break the sequence off and are themselves left unfinished.
  // At 300, 90 ms after them, both are dropped without a key.
  decoder.feed("\xE2\x94", 210, keys);
  decoder.expire(300, keys);
  EXPECT_TRUE(keys.empty());
  // Shows that nothing of the dropped bytes lingers to swallow or alter the next key.
  decoder.feed("z", 310, keys);
  EXPECT_EQ(keys, std::vector<std::string>{"z"});
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const std::vector<std::string> unknown = {"\x1b[200~", "\x1b[?1;2c", "\x1b[99x", "\x1bOx", "\x1b[1;5P", "\x1b[M"};
  for (const std::string& bytes : unknown) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    // The trailing `k` marks where the sequence ends: swallowing too little would let extra keys
    // out, too much would lose the `k`.
    EXPECT_EQ(decode({bytes + "k"}), std::vector<std::string>{"k"});
  }
}

// A control key (Ctrl+C, Enter) that breaks a sequence off is never taken
// into it: whatever came before it, split anywhere, it comes out.
TEST(KeyDecoder, AControlKeyAfterABrokenOffSequenceComesOut) {
  const std::vector<std::string> before = {"\x1b[", "\x1b[[", "\x1b[1", "\x1b[1;5",
                                           "\x1bO", "\x1bO5", "\xC3",   "\xE2\x82"};
  for (const std::string& start : before)
    for (const char control : {'\x03', '\r'}) {
      SCOPED_TRACE(::testing::PrintToString(start + control));
      const std::vector<std::string> together = decode({start + control});
      // With no gap the control key arrives before the quiet is over, so the prefix is still
      // pending when it comes.
      const std::vector<std::string> apart = decode({start, std::string(1, control)});
      ASSERT_FALSE(together.empty());
      // Only the last key is compared, since some prefixes may give keys of their own first.
      EXPECT_EQ(together.back(), std::string(1, control));
      ASSERT_FALSE(apart.empty());
      EXPECT_EQ(apart.back(), std::string(1, control));
    }
}

TEST(KeyDecoder, BytesThatAreNotCharactersAreIgnored) {
  // 0xE4 announces a three-byte character, but `b` cannot continue one: the lead byte is dropped
  // and `b` is still read as a key.
  EXPECT_EQ(decode({"a\xE4"
                    "b"}),
            (std::vector<std::string>{"a", "b"}));  // Latin-1 ä
  // 0xFF never occurs in UTF-8, and 0x80 is a continuation byte with nothing to continue.
  EXPECT_EQ(decode({"\xFF\x80"}), std::vector<std::string>{});
  EXPECT_EQ(decode({"\xE2\x82\xAC"}), std::vector<std::string>{});  // the euro sign has no code
  // The zero byte is built by count because a string literal would end at it; it must not come out
  // as a key or as the start of a two-byte one.
  EXPECT_EQ(decode({std::string(1, '\0') + "x"}), std::vector<std::string>{"x"});
}

TEST(KeyDecoder, ResetForgetsAPendingSequence) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  decoder.feed("\x1b[1", 0, keys);
  decoder.reset();
  EXPECT_EQ(decoder.msUntilExpiry(0), -1);
  // Without the reset, `A` would complete `\x1b[1` instead of being a letter.
  decoder.feed("A", 1, keys);
  EXPECT_EQ(keys, std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace frgcat
