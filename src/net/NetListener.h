// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network front's listener, served inside the program's one wait for a key: it
// accepts clients and reads their lines. Each serve answers every command
// that needs no exchange with the receiver (the shared readings, the
// protocol's own), then gives the line to one client, in the rounds of
// LineRounds, for one command; so a key waits at most for the command in
// flight, and a client that pipelines many commands takes one exchange a
// round like everyone else. A line's reply goes out in one piece. Every socket is non-blocking;
// a client that sends nothing, stops reading or goes away mid-line holds up
// nobody. A client that sends far ahead and reads slowly is held back: while
// its unsent replies are beyond kMaxPendingOutput its commands are not read
// nor carried out, and they go on when the replies drain; every reply goes
// out, in order. When every slot is taken, a new client takes the slot of the
// one silent longest, if it has been silent kSilentLimitMs; else it is refused
// in the protocol's own words, and the log says the first refusal at once and
// sums up the rest, one line per reason every kRefusalSumMs at most, so that a
// flood of clients cannot flood the log. When the process runs out of descriptors the listening
// socket rests for a while instead of waking the wait again and again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/WaitSource.h"
#include "net/LineRounds.h"
#include "net/LineService.h"
#include "net/ListenAddress.h"
#include "net/ServerLog.h"

namespace frgcat {

class NetListener final : public WaitSource {
 public:
  static constexpr std::size_t kMaxClients = 32;
  static constexpr std::size_t kMaxLineBytes = 1024;
  // Replies a client has not read beyond this: it is dropped.
  static constexpr std::size_t kMaxPendingOutput = std::size_t{64} * 1024;
  static constexpr std::int64_t kSilentLimitMs = 30'000;
  static constexpr int kAcceptRestMs = 250;
  static constexpr std::int64_t kRefusalSumMs = 10'000;

  // Binds and listens; on failure nothing and the reason in problem.
  static std::unique_ptr<NetListener> open(const ListenAddress& address, LineService& service, ServerLog& log,
                                           std::string& problem);
  ~NetListener() override;
  NetListener(const NetListener&) = delete;
  NetListener& operator=(const NetListener&) = delete;

  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;

  std::uint16_t port() const;  // the one bound (for port 0, the one given)
  std::size_t clientCount() const { return clients_.size(); }

 private:
  struct Client;
  NetListener(int fd, LineService& service, ServerLog& log);
  void acceptClients(std::int64_t nowMs);
  bool takeSlot(int fd, std::int64_t nowMs);
  void readFrom(Client& client, std::int64_t nowMs);
  void refuseOverlong(Client& client);
  void takeLine(Client& client);
  bool answerWithoutLine(Client& client);
  void sendFinishedLine(Client& client);
  void giveTheLine();
  Client* find(LineRounds::ClientId id);
  void send(Client& client, const std::string& bytes);
  void flush(Client& client);
  void removeFinished();
  template <typename Gone>
  void drop(Gone gone);
  void refused(const std::string& reason, std::int64_t nowMs);
  void sumUpRefusals(std::int64_t nowMs);

  // The refusals of one reason since the line that last told of it.
  struct Refusals {
    std::string reason;
    std::int64_t sinceMs;
    std::size_t count = 0;
  };

  int fd_;
  LineService& service_;
  ServerLog& log_;
  std::vector<std::unique_ptr<Client>> clients_;
  LineRounds rounds_;
  LineRounds::ClientId nextId_ = 0;
  std::int64_t acceptRestUntilMs_ = 0;  // out of descriptors: the listening socket unwatched until then
  bool toldOutOfDescriptors_ = false;
  std::vector<Refusals> refusals_;  // one a reason, while its time runs
};

}  // namespace frgcat
