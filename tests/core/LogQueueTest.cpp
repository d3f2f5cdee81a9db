// SPDX-License-Identifier: GPL-3.0-or-later
// The log queue on a real pipe whose reader stops reading, and the text of
// log lines made from values that come from outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/LogQueue.h"
#include "core/LogText.h"

namespace frgcat {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  // Fills it to the brim, without waiting; the bytes put in.
  std::size_t fill() const {
    const int flags = ::fcntl(ends[1], F_GETFL);
    ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    std::size_t put = 0;
    for (ssize_t wrote; (wrote = ::write(ends[1], block.data(), block.size())) > 0;) put += std::size_t(wrote);
    ::fcntl(ends[1], F_SETFL, flags);
    return put;
  }
  // Everything that waits in it now.
  std::string drain() const {
    const int flags = ::fcntl(ends[0], F_GETFL);
    ::fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(got));
    ::fcntl(ends[0], F_SETFL, flags);
    return out;
  }
  int ends[2]{-1, -1};
};

TEST(LogQueueTest, APipeNobodyReadsNeverStopsItAndWhatDidNotFitIsCounted) {
  Pipe pipe;
  const std::size_t filler = pipe.fill();
  LogQueue queue(pipe.ends[1]);
  const std::string line(100, 'a');
  std::size_t added = 0;
  while (queue.dropped() == 0) {  // would block at the first line if it waited
    queue.add(line + "\n");
    ++added;
  }
  --added;  // the last did not fit
  for (int i = 0; i < 9; ++i) queue.add(line + "\n");
  EXPECT_EQ(queue.dropped(), 10u);
  EXPECT_LE(queue.queuedBytes(), LogQueue::kMaxQueuedBytes);
  EXPECT_EQ(::fcntl(pipe.ends[1], F_GETFL) & O_NONBLOCK, 0) << "the shared descriptor keeps its flags";

  // The reader reads again: the wait writes what is queued as room comes.
  EXPECT_EQ(pipe.drain().size(), filler);
  std::string out;
  for (int round = 0; round < 100 && queue.queuedBytes() > 0; ++round) {
    std::vector<pollfd> fds;
    queue.watch(fds, 0);
    ASSERT_EQ(fds.size(), 1u);
    ASSERT_EQ(::poll(fds.data(), fds.size(), 1000), 1);
    queue.serve(fds, 0);
    out += pipe.drain();
  }
  EXPECT_EQ(out.size(), added * (line.size() + 1));
  queue.add("after\n");
  EXPECT_EQ(pipe.drain(), "frgcat: 10 log lines dropped\nafter\n");
  std::vector<pollfd> fds;
  queue.watch(fds, 0);
  EXPECT_TRUE(fds.empty()) << "nothing to watch with nothing queued";
}

TEST(LogQueueTest, TheLastLinesWaitAtMostTheirLimit) {
  Pipe pipe;
  pipe.fill();
  LogQueue queue(pipe.ends[1]);
  queue.add("stopped\n");
  const auto start = std::chrono::steady_clock::now();
  queue.drain(200);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(190));
  EXPECT_LT(took, std::chrono::milliseconds(900));
  EXPECT_EQ(queue.queuedBytes(), 8u) << "still there, given up";
}

TEST(LogText, OutsideValuesAreQuotedWithTheirControlBytesEscaped) {
  struct Case {
    std::string text, quoted, line;
  } cases[] = {
      {"/dev/ttyUSB0", "\"/dev/ttyUSB0\"", "/dev/ttyUSB0"},
      {"a\nfrgcat: forged", "\"a\\x0Afrgcat: forged\"", "a\\x0Afrgcat: forged"},
      {"\x1B[2J\r\x7F", "\"\\x1B[2J\\x0D\\x7F\"", "\\x1B[2J\\x0D\\x7F"},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\"", "say \"hi\" \\"},
      {"kHz \xC2\xB5", "\"kHz \xC2\xB5\"", "kHz \xC2\xB5"},  // UTF-8 stays as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quotedValue(c.text), c.quoted);
    EXPECT_EQ(printableLine(c.text), c.line);
  }
}

}  // namespace
}  // namespace frgcat
