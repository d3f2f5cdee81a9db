// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rigctld listener, served inside the program's one wait for a key: it
// accepts clients, reads their lines and carries out one line a turn, so a
// key waits at most for the command in flight. Every socket is non-blocking;
// a client that sends nothing, stops reading or goes away mid-line holds up
// nobody.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/WaitSource.h"
#include "net/ListenAddress.h"
#include "net/RigctlService.h"

namespace frgcat {

class NetListener final : public WaitSource {
 public:
  static constexpr std::size_t MaxClients = 32;
  static constexpr std::size_t MaxLineBytes = 1024;
  // Replies a client has not read beyond this: it is dropped.
  static constexpr std::size_t MaxPendingOutput = std::size_t{64} * 1024;

  // Binds and listens; on failure nothing and the reason in problem.
  static std::unique_ptr<NetListener> open(const ListenAddress& address, RigctlService& service, std::string& problem);
  ~NetListener() override;
  NetListener(const NetListener&) = delete;
  NetListener& operator=(const NetListener&) = delete;

  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;

  std::uint16_t port() const;  // the one bound (for port 0, the one given)
  std::size_t clientCount() const { return clients_.size(); }

 private:
  struct Client;
  NetListener(int fd, RigctlService& service);
  void acceptClients();
  void readFrom(Client& client);
  void refuseOverlong(Client& client);
  bool runOneLine();
  void send(Client& client, const std::string& bytes);
  void flush(Client& client);
  void removeFinished();

  int fd_;
  RigctlService& service_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::size_t nextTurn_ = 0;
};

}  // namespace frgcat
