// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/NetListener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace frgcat {

namespace {
// rigctld ends a command at either line end.
constexpr std::string_view kLineEnds = "\r\n";
}  // namespace

struct NetListener::Client {
  Client(int socket, std::int64_t nowMs, LineRounds::ClientId number) : fd(socket), heardAtMs(nowMs), id(number) {}
  ~Client() { ::close(fd); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // A whole line, or the last words of a client that has sent its end.
  bool hasLine() const {
    return !finished && (input.find_first_of(kLineEnds) != std::string::npos || (peerDone && !input.empty()));
  }
  // A line taken and not yet wholly answered, or another waiting.
  bool hasWork() const { return !finished && (!requests.empty() || hasLine()); }

  int fd;
  std::int64_t heardAtMs;  // the last bytes from it, or its connection
  RigctlClient rigctl;
  LineRounds::ClientId id;
  std::string input;
  std::vector<RigctlRequest> requests;  // the rest of the line being answered
  std::string reply;                    // its replies so far
  std::string output;
  bool peerDone = false;  // the client sent its end: its whole lines are still answered
  bool finished = false;  // to be closed at the end of this turn
};

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr int kSendBuffer = 32 * 1024;

int openSocket(const ListenAddress& address, std::string& problem) {
  const int fd = ::socket(address.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = std::strerror(errno);
    return -1;
  }
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (address.address.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    problem = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<NetListener> NetListener::open(const ListenAddress& address, RigctlService& service, ServerLog& log,
                                               std::string& problem) {
  const int fd = openSocket(address, problem);
  if (fd < 0) return nullptr;
  return std::unique_ptr<NetListener>(new NetListener(fd, service, log));
}

NetListener::NetListener(int fd, RigctlService& service, ServerLog& log) : fd_(fd), service_(service), log_(log) {}

NetListener::~NetListener() {
  clients_.clear();
  ::close(fd_);
}

std::uint16_t NetListener::port() const {
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

int NetListener::watch(std::vector<pollfd>& fds, std::int64_t nowMs) {
  const bool resting = nowMs < acceptRestUntilMs_;
  fds.push_back({fd_, static_cast<short>(resting ? 0 : POLLIN), 0});
  bool work = false;
  for (const auto& client : clients_) {
    // A client with a whole line waiting is not read further until it is answered.
    short events = client->hasWork() || client->peerDone ? 0 : POLLIN;
    if (!client->output.empty()) events |= POLLOUT;
    fds.push_back({client->fd, events, 0});
    work = work || client->hasWork();
  }
  if (work) return 0;
  return resting ? static_cast<int>(acceptRestUntilMs_ - nowMs) : -1;
}

void NetListener::serve(std::span<const pollfd> fds, std::int64_t nowMs) {
  if (fds.size() != clients_.size() + 1) return;  // not the wait this listener watched
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    Client& client = *clients_[i];
    const short revents = fds[i + 1].revents;
    if (revents & POLLOUT) flush(client);
    if (revents & (POLLIN | POLLHUP | POLLERR)) readFrom(client, nowMs);
  }
  for (const auto& client : clients_) answerWithoutLine(*client);
  giveTheLine();
  if (fds[0].revents & POLLIN) acceptClients(nowMs);
  removeFinished();
}

void NetListener::acceptClients(std::int64_t nowMs) {
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) {
        // The waiting client stays queued: taking it needs a descriptor.
        acceptRestUntilMs_ = nowMs + kAcceptRestMs;
        if (!toldOutOfDescriptors_)
          log_.event(std::string("cannot take a client: ") + std::strerror(errno) + "; trying again every " +
                     std::to_string(kAcceptRestMs) + " ms");
        toldOutOfDescriptors_ = true;
      }
      return;  // EAGAIN, or a client gone before it was taken
    }
    toldOutOfDescriptors_ = false;
    if (!takeSlot(fd, nowMs)) continue;
    // The system's own buffer for a client's replies stays small too, so a
    // client that stops reading is found out after little.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    clients_.push_back(std::make_unique<Client>(fd, nowMs, nextId_));
    rounds_.join(nextId_++);
  }
}

// Room for a new client: a free slot, or the one silent longest if it has
// been silent long enough. Else the new one is told and closed.
bool NetListener::takeSlot(int fd, std::int64_t nowMs) {
  drop([](const Client& client) { return client.finished; });
  if (clients_.size() < kMaxClients) return true;
  const auto silent = std::min_element(clients_.begin(), clients_.end(),
                                       [](const auto& a, const auto& b) { return a->heardAtMs < b->heardAtMs; });
  if (nowMs - (*silent)->heardAtMs >= kSilentLimitMs) {
    log_.event("client slots full: closed the one silent for " + std::to_string((nowMs - (*silent)->heardAtMs) / 1000) +
               " s for a new one");
    rounds_.leave((*silent)->id);
    clients_.erase(silent);
    return true;
  }
  static constexpr std::string_view kRefusal = "RPRT -9\n";
  (void)::send(fd, kRefusal.data(), kRefusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
  log_.event("client refused: all " + std::to_string(kMaxClients) + " slots taken by clients heard within " +
             std::to_string(kSilentLimitMs / 1000) + " s");
  return false;
}

void NetListener::readFrom(Client& client, std::int64_t nowMs) {
  if (client.finished || client.peerDone) return;
  char buffer[kReadChunk];
  const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
  if (got == 0) {
    client.peerDone = true;
    return;
  }
  if (got < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) client.finished = true;
    return;
  }
  client.heardAtMs = nowMs;
  client.input.append(buffer, static_cast<std::size_t>(got));
  refuseOverlong(client);
}

void NetListener::refuseOverlong(Client& client) {
  const std::size_t end = client.input.find_first_of(kLineEnds);
  const std::size_t lineLength = end == std::string::npos ? client.input.size() : end;
  if (lineLength <= kMaxLineBytes) return;
  client.input.clear();
  send(client, "RPRT -1\n");
  client.finished = true;
}

void NetListener::takeLine(Client& client) {
  const std::size_t end = client.input.find_first_of(kLineEnds);
  client.requests = parseRigctlLine(std::string_view(client.input).substr(0, end));
  client.input.erase(0, end == std::string::npos ? end : end + 1);
  std::reverse(client.requests.begin(), client.requests.end());  // the next one last, taken from the back
}

// Answers the client's commands in order while they need no exchange; true
// when one that does waits for its turn.
bool NetListener::answerWithoutLine(Client& client) {
  while (client.hasWork()) {
    if (client.requests.empty()) {
      takeLine(client);
      if (client.requests.empty()) continue;  // a line of blanks
    }
    const std::optional<std::string> reply = service_.answer(client.requests.back(), client.rigctl, LineUse::NotNow);
    if (!reply) return true;
    answerFront(client, *reply);
  }
  return false;
}

void NetListener::answerFront(Client& client, const std::string& reply) {
  const RigctlRequest& request = client.requests.back();
  const bool ends = request.command != nullptr && request.command->endsConnection;
  client.reply += reply;
  client.requests.pop_back();
  if (!ends && !client.requests.empty()) return;
  send(client, client.reply);
  client.reply.clear();
  if (ends) {
    client.requests.clear();
    client.input.clear();
    client.finished = true;
  } else {
    refuseOverlong(client);  // what came after the line may be too long already
  }
}

// One command with the line, for the client whose turn it is.
void NetListener::giveTheLine() {
  const std::optional<LineRounds::ClientId> turn = rounds_.next([this](LineRounds::ClientId id) {
    const Client* client = find(id);
    return client != nullptr && !client->finished && !client->requests.empty();
  });
  if (!turn) return;
  Client& client = *find(*turn);
  answerFront(client, *service_.answer(client.requests.back(), client.rigctl, LineUse::Now));
}

NetListener::Client* NetListener::find(LineRounds::ClientId id) {
  const auto found =
      std::find_if(clients_.begin(), clients_.end(), [id](const auto& client) { return client->id == id; });
  return found == clients_.end() ? nullptr : found->get();
}

void NetListener::send(Client& client, const std::string& bytes) {
  client.output += bytes;
  flush(client);
  if (client.output.size() > kMaxPendingOutput) client.finished = true;
}

void NetListener::flush(Client& client) {
  while (!client.output.empty()) {
    const ssize_t sent = ::send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        client.output.clear();
        client.finished = true;
      }
      return;
    }
    client.output.erase(0, static_cast<std::size_t>(sent));
  }
}

void NetListener::removeFinished() {
  drop([](const Client& client) {
    return client.finished || (client.peerDone && !client.hasWork() && client.output.empty());
  });
}

template <typename Gone>
void NetListener::drop(Gone gone) {
  std::erase_if(clients_, [this, &gone](const std::unique_ptr<Client>& client) {
    if (!gone(*client)) return false;
    rounds_.leave(client->id);
    return true;
  });
}

}  // namespace frgcat
