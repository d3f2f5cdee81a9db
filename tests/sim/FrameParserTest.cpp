// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "sim/model/FrameParser.h"

namespace frgcat::sim {
namespace {

using Kind = ParserEvent::Kind;

// Bytes arriving together at a time; no bytes means only the clock moves on.
struct Step {
  // Counted from the start of the case, not from the previous step.
  std::int64_t atMs;
  std::vector<std::uint8_t> bytes;
};

struct ParserCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<ParserEvent> expected;
};

// Plays the steps through one parser and gathers its events in order. The parser is told the time
// with each call, so silences of 100 ms and more cost no real waiting.
std::vector<ParserEvent> run(const std::vector<Step>& steps) {
  FrameParser parser;
  std::vector<ParserEvent> events;
  for (const Step& step : steps) {
    const std::int64_t nowNs = step.atMs * 1'000'000;
    if (step.bytes.empty()) {
      // Only a step without bytes calls expire(). A late byte goes straight to feed(), which must
      // therefore notice the silence on its own.
      if (auto dropped = parser.expire(nowNs)) events.push_back(*dropped);
    }
    // One byte can bring about more than a frame: a late one reports the dropped partial before it
    // is taken in, so feed() gives back a list.
    for (std::uint8_t byte : step.bytes)
      for (ParserEvent& event : parser.feed(byte, nowNs)) events.push_back(std::move(event));
  }
  return events;
}

TEST(FrameParser, FramesAndDropsFromTable) {
  // The silence limit is 100 ms, and reaching it exactly is enough to drop: a partial from time 0
  // survives at 99 and is gone at 100. Each byte restarts the count, so five bytes 99 ms apart
  // still make a frame after 396 ms. In the last case the stray 0x0D takes the first place of a
  // frame, which pushes the closing 0x05 into the next one.
  const std::vector<ParserCase> cases{
      {"five bytes make a frame",
       {{0, {0x00, 0x00, 0x42, 0x01, 0x0A}}},
       {{Kind::Frame, {0x00, 0x00, 0x42, 0x01, 0x0A}}}},
      {"two frames back to back",
       {{0, {0x00, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0x08}}},
       {{Kind::Frame, {0x00, 0x00, 0x01, 0x00, 0x07}}, {Kind::Frame, {0x00, 0x00, 0x01, 0x00, 0x08}}}},
      {"line end after status update lives 99 ms",
       {{0, {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D}}, {99, {}}},
       {{Kind::Frame, {0x00, 0x00, 0x00, 0x00, 0x10}}}},
      {"line end after status update dropped at 100 ms",
       {{0, {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D}}, {100, {}}},
       {{Kind::Frame, {0x00, 0x00, 0x00, 0x00, 0x10}}, {Kind::DroppedPartial, {0x0D}}}},
      {"frame split by 50 ms completes",
       {{0, {0x00, 0x00}}, {50, {0x42, 0x01, 0x0A}}},
       {{Kind::Frame, {0x00, 0x00, 0x42, 0x01, 0x0A}}}},
      {"gaps of 99 ms between every byte still complete",
       {{0, {0x00}}, {99, {0x00}}, {198, {0x00}}, {297, {0x01}}, {396, {0x0C}}},
       {{Kind::Frame, {0x00, 0x00, 0x00, 0x01, 0x0C}}}},
      {"bytes after a drop start a new frame",
       {{0, {0x0D}}, {150, {}}, {200, {0x00, 0x50, 0x70, 0x00, 0x0A}}},
       {{Kind::DroppedPartial, {0x0D}}, {Kind::Frame, {0x00, 0x50, 0x70, 0x00, 0x0A}}}},
      {"a byte after 100 ms silence drops the partial first",
       {{0, {0x00, 0x00}}, {100, {0x42, 0x01, 0x0A}}},
       {{Kind::DroppedPartial, {0x00, 0x00}}}},
      {"a lone line end before the next frame within 100 ms misframes it",
       {{0, {0x0D}}, {40, {0x00, 0x00, 0x00, 0x00, 0x05}}},
       {{Kind::Frame, {0x0D, 0x00, 0x00, 0x00, 0x00}}}},
  };
  for (const ParserCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.steps), c.expected);
  }
}

TEST(FrameParser, DropDeadlineFollowsTheLastByte) {
  FrameParser parser;
  EXPECT_FALSE(parser.dropDeadlineNs());
  parser.feed(0x00, 1'000);
  parser.feed(0x00, 30'000'000);
  // The last byte came at 30 ms, so the deadline is 30'000'000 + 100'000'000 ns; the byte at 1'000
  // ns no longer counts.
  EXPECT_EQ(parser.dropDeadlineNs(), 130'000'000);
  // These three bytes complete the frame of five. With nothing pending there is no deadline left.
  for (std::uint8_t b : {std::uint8_t{0x00}, std::uint8_t{0x00}, std::uint8_t{0x05}}) parser.feed(b, 40'000'000);
  EXPECT_FALSE(parser.dropDeadlineNs());
}

}  // namespace
}  // namespace frgcat::sim
