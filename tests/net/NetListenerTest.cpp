// SPDX-License-Identifier: GPL-3.0-or-later
// The listener on a real socket of 127.0.0.1, served by hand the way the
// console's wait serves it, with clients of the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <variant>

#include "net/ListenAddress.h"
#include "net/NetListener.h"
#include "rigctl/FakeRigBackend.h"
#include "rigctl/RigctlService.h"
#include "tests/support/FakeClock.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeRigBackend;

// Talks to a NetListener over loopback TCP, with the listener and its clients sharing one thread.
// What a client sends rests in the socket buffers until the fixture's turn() runs watch, poll and
// serve, so a test sends, gives enough turns and then reads without waiting. Silence limits and
// log periods pass by advancing the FakeClock, and the fake backend's call list shows what reached
// the receiver. Only the test of addresses that no interface holds runs its listener elsewhere, in
// a child process.
class TestClient {
 public:
  explicit TestClient(std::uint16_t port, bool smallReceiveBuffer = false) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (smallReceiveBuffer) {
      // Set before connect, so that it bounds the receive window from the start. With little room
      // at this end, unread replies soon back up to the listener.
      const int size = 4096;
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the connection and queues it on the listening socket, so this succeeds
    // before the listener has accepted anything. With one thread it could not work otherwise.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~TestClient() { close(); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool connected() const { return connected_; }
  // As much as the socket takes now, never waiting.
  void sendSome(const std::string& bytes) {
    (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  void send(const std::string& bytes) {
    // This send may block, and nothing serves the listener meanwhile, so the bytes have to fit
    // into the socket buffers. Use sendSome for a client whose input the listener may have stopped
    // reading.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // What has arrived, without waiting; closed() afterwards when the listener hung up.
  std::string received() {
    std::string out;
    char buffer[8192];
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      // Zero is the peer's orderly end, while -1 mostly means that nothing has arrived yet. The
      // flag changes only during a read, so a test has to read before it asks closedByPeer().
      if (got == 0) closedByPeer_ = true;
      if (got <= 0) return out;
      out.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // At most limit bytes of what has arrived, without waiting.
  std::string receiveSome(std::size_t limit) {
    // The limit has to be above 0: recv with no room returns 0, which would be taken for a
    // hang-up.
    std::string out(limit, '\0');
    const ssize_t got = ::recv(fd_, out.data(), limit, MSG_DONTWAIT);
    if (got == 0) closedByPeer_ = true;
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
  }
  bool closedByPeer() const { return closedByPeer_; }
  // Closes the sending half only: the listener sees the end of the input, and its replies can
  // still be read.
  void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    // The -1 keeps the destructor from closing the number a second time, when it may already
    // belong to another socket.
    fd_ = -1;
  }

 private:
  int fd_;
  bool connected_ = false;
  bool closedByPeer_ = false;
};

struct RecordingLog final : ServerLog {
  void event(const std::string& text) override { events.push_back(text); }
  std::vector<std::string> events;
};

struct ListenerFixture : ::testing::Test {
  void SetUp() override {
    ListenAddress address;
    auto* in = reinterpret_cast<sockaddr_in*>(&address.address);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.length = sizeof(sockaddr_in);  // port 0: the system picks a free one
    std::string problem;
    listener = NetListener::open(address, service, log, problem);
    ASSERT_NE(listener, nullptr) << problem;
  }
  // One turn of the wait: watch, poll up to idleMs, serve. Returns watch's deadline.
  int turn(int idleMs = 20) {
    std::vector<pollfd> fds;
    // A deadline of 0 means that work is waiting which no socket will announce, so the poll must
    // not sleep; -1 means that nothing is due. Any other deadline counts in the fake clock's time
    // and is reached by clock.advance, not by polling longer.
    const int due = listener->watch(fds, clock.nowMs());
    ::poll(fds.data(), fds.size(), due == 0 ? 0 : idleMs);
    listener->serve(fds, clock.nowMs());
    return due;
  }
  void turns(int count) {
    for (int i = 0; i < count; ++i) turn();
  }
  // Connected and taken by the listener.
  std::unique_ptr<TestClient> connect(bool smallReceiveBuffer = false) {
    auto client = std::make_unique<TestClient>(listener->port(), smallReceiveBuffer);
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_TRUE(client->connected());
    turn();
    return client;
  }

  // The order matters: each member is built from those above it, and destruction runs backwards,
  // so the listener goes before the service and the log it was opened with.
  FakeClock clock;
  FakeRigBackend backend{clock};
  RigctlService service{backend};
  RecordingLog log;
  std::unique_ptr<NetListener> listener;
};

TEST_F(ListenerFixture, AnswersTheExtendedFormsAndEndsOnQuit) {
  auto client = connect();
  client->send("+f +m +v\n;\\chk_vfo\n");
  turns(4);
  EXPECT_EQ(client->received(),
            "get_freq:\nFrequency: 14200000\nRPRT 0\n"
            "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
            "get_vfo:\nVFO: VFOA\nRPRT 0\n"
            "ChkVFO: 0\n");
  // The f behind the q must stay unanswered: one RPRT 0 for the q, then the end of the connection.
  client->send("q\nf\n");
  turns(3);
  EXPECT_EQ(client->received(), "RPRT 0\n");
  EXPECT_TRUE(client->closedByPeer());
  EXPECT_EQ(listener->clientCount(), 0u);
}

TEST_F(ListenerFixture, CarriesOutOneLineATurnSoAKeyWaitsForOneCommandAtMost) {
  auto first = connect();
  auto second = connect();
  turn();  // both accepted
  first->send("f\nf\nf\n");
  second->send("v\n");
  turn();  // read, and one line run
  EXPECT_EQ(turn(), 0) << "lines still waiting: the wait must come back at once";
  // Four lines were sent in all and each takes a turn. The two turns above and these four are
  // enough, and the -1 at the end shows that no work is left over.
  turns(4);
  EXPECT_EQ(first->received(), "14200000\n14200000\n14200000\n");
  EXPECT_EQ(second->received(), "VFOA\n");
  EXPECT_EQ(turn(), -1);
}

TEST_F(ListenerFixture, APipeliningClientTakesTheLineOnceARoundAndWhatIsKnownWaitsForNoTurn) {
  auto pipelining = connect();
  auto other = connect();
  turn();
  // The round goes by command, not by line: the other client's set comes between the two on this
  // line. The backend counts in steps of 10 Hz, so 7000100 appears as 700010.
  pipelining->send("F 7000000 F 7000100\nF 7000200\n");  // two on one line, as rigctld takes them
  other->send("F 14000000\nf\n");
  turns(8);
  EXPECT_EQ(backend.calls,
            (std::vector<std::string>{"setFrequency 700000", "readOperating", "setFrequency 1400000", "readOperating",
                                      "setFrequency 700010", "readOperating", "setFrequency 700020", "readOperating"}))
      << "the other's f is answered from the read-back of its set, with no turn of its own";
  EXPECT_EQ(pipelining->received(), "RPRT 0\nRPRT 0\nRPRT 0\n");
  EXPECT_EQ(other->received(), "RPRT 0\n14000000\n");
}

TEST_F(ListenerFixture, AnOverlongLineIsRefusedAndClosedWithNothingSent) {
  auto client = connect();
  // Ten characters and kMaxLineBytes blanks, with no line end. The refusal therefore has to come
  // from the length alone, and the valid frequency in front must not reach the backend.
  client->send("F 14200000" + std::string(NetListener::kMaxLineBytes, ' '));
  turns(4);
  EXPECT_EQ(client->received(), "RPRT -1\n");
  EXPECT_TRUE(client->closedByPeer());
  EXPECT_TRUE(backend.calls.empty());

  auto behind = connect();  // an overlong line behind a good one: the good one is answered first
  behind->send("f\n" + std::string(NetListener::kMaxLineBytes + 1, 'x'));
  turns(4);
  EXPECT_EQ(behind->received(), "14200000\nRPRT -1\n");
  EXPECT_TRUE(behind->closedByPeer());

  auto exact = connect();  // a line of exactly the limit is still a line
  std::string line = "f";
  // Blanks fill the line up to the limit; the line end added below does not count towards it.
  line.resize(NetListener::kMaxLineBytes, ' ');
  exact->send(line + "\n");
  turns(4);
  EXPECT_EQ(exact->received(), "14200000\n");
}

TEST_F(ListenerFixture, SilentGoneAndNonReadingClientsHoldUpNobody) {
  auto silent = connect();
  auto leaving = connect();
  auto hog = connect(true);
  auto good = connect();
  turn();
  leaving->send("F 7000");  // half a command, then gone
  leaving->close();
  // A client that asks and never reads: its commands wait once its replies
  // have piled up, and nobody else waits for it.
  const std::string dumps = [] {
    std::string many;
    for (int i = 0; i < 40; ++i) many += "\\dump_state\n";
    return many;
  }();
  for (int round = 0; round < 10; ++round) {
    // A blocking send would hang the test here once the listener stops reading this client and the
    // buffers are full.
    hog->sendSome(dumps);
    turns(40);
  }
  // The three left are silent, hog and good.
  EXPECT_EQ(listener->clientCount(), 3u) << "the one gone mid-command is dropped, the one not reading held back";
  good->send("f\n");
  turns(3);
  EXPECT_EQ(good->received(), "14200000\n");
  EXPECT_EQ(silent->received(), "");
  EXPECT_FALSE(silent->closedByPeer());
  // Had the half command been run, its 7000 Hz would stand in the list as 700.
  EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "setFrequency 700"), 0);
}

TEST_F(ListenerFixture, AClientSendingFarAheadAndReadingSlowlyGetsEveryReplyInOrder) {
  struct Case {
    const char* line;
    int times;
  };
  for (const Case c : {Case{"+\\dump_caps", 200}, Case{"+f +m +v", 2000}}) {
    SCOPED_TRACE(c.line);
    // A backend and service of their own make the model reply, so the fixture's service has
    // answered nothing before the client asks.
    FakeRigBackend other{clock};
    RigctlService reference{other};
    const std::string one = reference.handleLine(c.line).reply;
    std::string ahead, expected;
    for (int i = 0; i < c.times; ++i) {
      ahead += std::string(c.line) + "\n";
      expected += one;
    }
    auto slow = connect(true);
    // The longer input is 2000 lines of 9 bytes, 18,000 bytes, and has to fit into the socket
    // buffers because no turn runs during the send.
    slow->send(ahead);  // all at once
    // 4 KiB read while about 40 KiB of replies are made, or when the
    // listener has nothing it can do.
    const std::size_t readEvery = 40'000 / one.size();
    std::string got;
    // The cap on rounds ends the loop if replies get lost; the size check below then fails instead
    // of the test hanging.
    for (std::size_t round = 0; round < 200'000 && got.size() < expected.size() && !slow->closedByPeer(); ++round) {
      // Anything but 0 means that the listener cannot go on by itself, so reading is what frees
      // it. Otherwise reads are spaced out: the reply to +f +m +v has 105 bytes, which gives one
      // read in 40'000 / 105 = 380 turns.
      const bool stalled = turn(1) != 0;
      if (stalled || round % readEvery == 0) got += slow->receiveSome(4096);
    }
    EXPECT_FALSE(slow->closedByPeer());
    EXPECT_EQ(got.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both texts, some 210,000 bytes
    // each in the second case.
    EXPECT_TRUE(got == expected) << "every reply, in order";
    slow.reset();
    turns(2);
  }
}

TEST_F(ListenerFixture, ServesManyClientsWithOneReadOfTheReceiver) {
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 20; ++i) clients.push_back(connect());
  turn();
  for (auto& client : clients) client->send("f m\n");
  turns(25);
  for (auto& client : clients) EXPECT_EQ(client->received(), "14200000\nUSB\n2400\n");
  // The reading made for the first line answers both f and m for all 20 clients.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"readOperating"}));
}

TEST_F(ListenerFixture, ANewClientTakesTheSlotOfOneSilentLongEnoughOrIsRefused) {
  std::vector<std::unique_ptr<TestClient>> clients;
  for (std::size_t i = 0; i < NetListener::kMaxClients; ++i) {
    clients.push_back(connect());
    // Connecting 10 ms apart gives each client its own age, so that exactly one is silent longest.
    clock.advance(10);
  }
  turns(2);
  // Counting this test's advances alone, the clock now stands at 320 + kSilentLimitMs - 400. The
  // second client, heard at 10, has been silent for kSilentLimitMs - 90, so nobody is over the
  // limit yet.
  clock.advance(NetListener::kSilentLimitMs - 400);
  clients[0]->send("f\n");  // the first heard again: the second is now silent longest
  turns(3);
  EXPECT_EQ(clients[0]->received(), "14200000\n");

  auto refused = connect();  // nobody silent for the limit yet
  turns(2);
  EXPECT_EQ(refused->received(), "RPRT -9\n");
  EXPECT_TRUE(refused->closedByPeer());
  EXPECT_EQ(listener->clientCount(), NetListener::kMaxClients);

  // Now the second client has been silent for kSilentLimitMs + 310 and the third for
  // kSilentLimitMs + 300. Both are over the limit, so the choice has to go by the longest silence.
  clock.advance(400);
  auto taken = connect();
  turns(2);
  taken->send("f\n");
  turns(3);
  EXPECT_EQ(taken->received(), "14200000\n");
  // Read only to notice the hang-up; the text is not needed.
  clients[1]->received();
  EXPECT_TRUE(clients[1]->closedByPeer()) << "the one silent longest made room";
  clients[2]->received();
  EXPECT_FALSE(clients[2]->closedByPeer());
  EXPECT_EQ(listener->clientCount(), NetListener::kMaxClients);
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[0].rfind("client refused: ", 0), 0u) << log.events[0];
  EXPECT_EQ(log.events[1].rfind("client slots full: closed the one silent for 30 s", 0), 0u) << log.events[1];
}

TEST_F(ListenerFixture, AFloodOfRefusedClientsIsSummedUpOnceEveryTenSeconds) {
  std::vector<std::unique_ptr<TestClient>> held;
  for (std::size_t i = 0; i < NetListener::kMaxClients; ++i) held.push_back(connect());
  const std::string reason = "all 32 slots taken by clients heard within 30 s";
  auto flood = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // Each client is destroyed at the end of its pass, after the turn that refuses it, so 300 of
      // them do not use up the descriptors.
      TestClient refused(listener->port());
      turn();
    }
  };
  flood(300);
  // The first refusal is logged at once and opens the period; the other 299 are only counted until
  // the sum is due.
  EXPECT_EQ(log.events, (std::vector<std::string>{"client refused: " + reason}));
  clock.advance(NetListener::kRefusalSumMs - 1);
  turns(2);
  EXPECT_EQ(log.events.size(), 1u);
  clock.advance(1);
  EXPECT_EQ(turn(), 0) << "the sum is due";
  flood(5);  // a new period has begun
  clock.advance(NetListener::kRefusalSumMs);
  turn();
  // Three periods of 10 s make up the 30 s silence limit. Without this command the last flood
  // would be given a slot instead of a refusal.
  for (auto& client : held) client->send("\\chk_vfo\n");  // heard: none of them silent long enough to make room
  turns(40);
  for (auto& client : held) EXPECT_EQ(client->received(), "0\n");
  clock.advance(NetListener::kRefusalSumMs);
  // The empty period also ends the summing, so the next refusal is again logged singly and at
  // once.
  turn();  // none in the last period: nothing said
  flood(1);
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"client refused: " + reason, "refused 299 clients in the last 10 s: " + reason,
                                      "refused 5 clients in the last 10 s: " + reason, "client refused: " + reason}));
  held.front()->send("f\n");
  turns(3);
  EXPECT_EQ(held.front()->received(), "14200000\n");
}

TEST_F(ListenerFixture, OutOfDescriptorsTheListenerRestsInsteadOfSpinning) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers check memory through a pipe of their own, and this test leaves no descriptor free";
#endif
  auto waiting = std::make_unique<TestClient>(listener->port());  // queued, not yet taken
  ASSERT_TRUE(waiting->connected());
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // dup returns the lowest free number. As a limit, that number allows only the descriptors below
  // it, which are all in use, so accept has none to give.
  const int lowestFree = ::dup(0);
  ::close(lowestFree);
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // privileges.
  rlimit none = limit;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);  // not one descriptor more
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  // Done by hand instead of through turn(), so that the second watch can be seen and the limit
  // restored before the checks.
  std::vector<pollfd> fds;
  listener->watch(fds, clock.nowMs());
  ::poll(fds.data(), fds.size(), 1000);
  ASSERT_TRUE(fds[0].revents & POLLIN);
  listener->serve(fds, clock.nowMs());
  fds.clear();
  const int rest = listener->watch(fds, clock.nowMs());
  ::setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_EQ(rest, NetListener::kAcceptRestMs);
  // The connection is still queued, so a poll for POLLIN would return at once every time and the
  // wait would spin.
  EXPECT_EQ(fds[0].events, 0) << "the listening socket is not watched while resting";
  EXPECT_EQ(listener->clientCount(), 0u);
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0], "cannot take a client: Too many open files; trying again every 250 ms");
  clock.advance(NetListener::kAcceptRestMs);
  // The kernel kept the connection queued during the rest, so the same client is taken now without
  // connecting again.
  turns(2);
  EXPECT_EQ(listener->clientCount(), 1u);
  waiting->send("f\n");
  turns(3);
  EXPECT_EQ(waiting->received(), "14200000\n");
  EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(ListenerFixture, EitherLineEndEndsACommandAndALastOneWithoutIsAnswered) {
  auto client = connect();
  // CR LF has to count as one end, and the m is completed only by the shutdown that follows.
  client->send("f\rv\r\nm");  // CR alone, CR LF, and the last line unfinished
  client->shutdownWrite();
  turns(6);
  EXPECT_EQ(client->received(), "14200000\nVFOA\nUSB\n2400\n");
  EXPECT_TRUE(client->closedByPeer());
  EXPECT_EQ(listener->clientCount(), 0u);
}

// An address no interface holds (TEST-NET-1 and the IPv6 documentation
// prefix) is listened on all the same, as for a LAN address before its
// interface is up. In a network namespace of the test's own, so that nothing
// of the machine's network is touched.
TEST(NetListenerFreebind, AnAddressNoInterfaceHoldsIsListenedOn) {
  // The child's checks cannot reach the parent's test result, so it writes its findings to this
  // pipe and ends with 0 for success, 1 for a failure or 77 for a skip.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    auto say = [&](const std::string& text) { (void)!::write(report[1], text.data(), text.size()); };
    // Only a privileged process may make a network namespace alone; others get the right by making
    // a user namespace along with it.
    const int flags = ::geteuid() == 0 ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET;
    if (::unshare(flags) != 0) {
      say(std::string("no network namespace of its own: ") + std::strerror(errno));
      ::_exit(77);
    }
    FakeClock clock;
    FakeRigBackend backend{clock};
    RigctlService service{backend};
    RecordingLog log;
    int failures = 0;
    for (const char* setting : {"192.0.2.1:4532", "[2001:db8::1]:4532"}) {
      auto parsed = parseListenAddress(setting);
      std::string problem = std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : "";
      // A parse failure leaves its text in problem, and the && then stops before std::get could
      // throw on the wrong alternative. An opened listener is dropped as soon as the condition has
      // been evaluated.
      if (problem.empty() && NetListener::open(std::get<ListenAddress>(parsed), service, log, problem) != nullptr)
        continue;
      say(std::string(setting) + ": " + problem + "; ");
      ++failures;
    }
    ::_exit(failures == 0 ? 0 : 1);
  }
  ::close(report[1]);
  std::string said;
  char buffer[256];
  // The read reports the end only when no write end is open, which is why the parent has closed
  // its own. Reading before waitpid also keeps the child from blocking on a full pipe.
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
}

}  // namespace
}  // namespace frgcat
