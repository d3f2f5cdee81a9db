// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "link/ParmrkDecoder.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds the two fields of a ReceivedByte that these tests check, with an equality operator so that
// EXPECT_EQ can compare whole vectors.
struct Decoded {
  std::uint8_t value;
  bool lineError;
  bool operator==(const Decoded&) const = default;
};

// Feeds the reads one by one to the same decoder, so a mark begun in one read can end in a later
// one. The decoder stays with the caller, who can still ask it for midMark() or reset it.
std::vector<Decoded> decode(ParmrkDecoder& decoder, const std::vector<Bytes>& reads) {
  std::vector<ReceivedByte> out;
  for (const Bytes& read : reads) decoder.feed(read.data(), read.size(), out);
  std::vector<Decoded> result;
  for (const ReceivedByte& byte : out) result.push_back({byte.value, byte.lineError});
  return result;
}

struct DecoderCase {
  const char* name;
  std::vector<Bytes> reads;  // what successive read() calls returned
  std::vector<Decoded> expected;
};

// A mark is FF 00 and then the byte, which comes out flagged and with 0x80 set: 0x42 gives 0xC2, a
// break's 0x00 gives 0x80, and 0x9A stays as it is.
const DecoderCase kCases[] = {
    {"plain bytes",
     {{0x00, 0x10, 0x0D, 0x7F, 0xFE}},
     {{0x00, false}, {0x10, false}, {0x0D, false}, {0x7F, false}, {0xFE, false}}},
    {"doubled FF is one data FF", {{0x01, 0xFF, 0xFF, 0x02}}, {{0x01, false}, {0xFF, false}, {0x02, false}}},
    {"two data FF in a row", {{0xFF, 0xFF, 0xFF, 0xFF}}, {{0xFF, false}, {0xFF, false}}},
    {"break", {{0xFF, 0x00, 0x00}}, {{0x80, true}}},
    {"framing error keeps the byte with its top bit",
     {{0x41, 0xFF, 0x00, 0x42, 0x43}},
     {{0x41, false}, {0xC2, true}, {0x43, false}}},
    {"framing error on a byte that has its top bit", {{0xFF, 0x00, 0x9A}}, {{0x9A, true}}},
    {"framing error on FF itself", {{0xFF, 0x00, 0xFF}}, {{0xFF, true}}},
    {"data FF split after the first FF", {{0x01, 0xFF}, {0xFF, 0x02}}, {{0x01, false}, {0xFF, false}, {0x02, false}}},
    {"mark split after FF", {{0xFF}, {0x00, 0x42}}, {{0xC2, true}}},
    {"mark split after FF 00", {{0xFF, 0x00}, {0x42}}, {{0xC2, true}}},
    {"mark split over three reads", {{0xFF}, {0x00}, {0x00}, {0x05}}, {{0x80, true}, {0x05, false}}},
    {"FF before another byte is data", {{0xFF, 0x41}}, {{0xFF, false}, {0x41, false}}},
    {"empty reads change nothing", {{}, {0xFF}, {}, {0xFF}}, {{0xFF, false}}},
};

TEST(ParmrkDecoder, DecodesMarksAndDataWhereverTheReadsSplit) {
  for (const DecoderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ParmrkDecoder decoder;
    EXPECT_EQ(decode(decoder, c.reads), c.expected);
    // Each case ends on a complete byte or mark, so nothing may be left pending.
    EXPECT_FALSE(decoder.midMark());
  }
}

TEST(ParmrkDecoder, ResetForgetsAnUnfinishedMark) {
  ParmrkDecoder decoder;
  // FF 00 alone yields no byte yet, because the third one decides the value.
  EXPECT_TRUE(decode(decoder, {{0xFF, 0x00}}).empty());
  EXPECT_TRUE(decoder.midMark());
  decoder.reset();
  // Had the mark survived the reset, 0x42 would complete it and come out as 0xC2 with an error.
  EXPECT_EQ(decode(decoder, {{0x42}}), (std::vector<Decoded>{{0x42, false}}));
}

}  // namespace
}  // namespace frgcat
