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
// A line ends at either line end.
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
  bool hasWork() const { return !finished && (session->hasCommands() || hasLine()); }
  // Too many replies it has not read yet: nothing more is read or run for it.
  bool backedUp() const { return output.size() >= kMaxPendingOutput; }
  // Work to do now.
  bool ready() const { return hasWork() && !backedUp(); }

  int fd;
  std::int64_t heardAtMs;  // the last bytes from it, or its connection
  LineRounds::ClientId id;
  std::unique_ptr<LineSession> session;  // the line being answered, and what the protocol keeps of the client
  std::string input;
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
  // An address the machine does not hold yet (a LAN address before its
  // interface is up at boot) is bound all the same and served once it comes.
  if (address.address.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_FREEBIND, &yes, sizeof yes);
  else ::setsockopt(fd, IPPROTO_IP, IP_FREEBIND, &yes, sizeof yes);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    problem = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<NetListener> NetListener::open(const ListenAddress& address, LineService& service, ServerLog& log,
                                               std::string& problem) {
  const int fd = openSocket(address, problem);
  if (fd < 0) return nullptr;
  return std::unique_ptr<NetListener>(new NetListener(fd, service, log));
}

NetListener::NetListener(int fd, LineService& service, ServerLog& log) : fd_(fd), service_(service), log_(log) {}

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
    // A client with a whole line waiting is not read further until it is
    // answered, nor one whose replies have piled up until they drain.
    short events = client->hasWork() || client->peerDone || client->backedUp() ? 0 : POLLIN;
    if (!client->output.empty()) events |= POLLOUT;
    fds.push_back({client->fd, events, 0});
    work = work || client->ready();
  }
  if (work) return 0;
  std::int64_t due = resting ? acceptRestUntilMs_ - nowMs : -1;
  for (const Refusals& told : refusals_) {
    const std::int64_t left = std::max<std::int64_t>(0, told.sinceMs + kRefusalSumMs - nowMs);
    if (due < 0 || left < due) due = left;
  }
  return static_cast<int>(due);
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
  sumUpRefusals(nowMs);
}

void NetListener::refused(const std::string& reason, std::int64_t nowMs) {
  for (Refusals& told : refusals_)
    if (told.reason == reason) {
      ++told.count;
      return;
    }
  log_.event("client refused: " + reason);
  refusals_.push_back({reason, nowMs});
}

void NetListener::sumUpRefusals(std::int64_t nowMs) {
  std::erase_if(refusals_, [&](Refusals& told) {
    if (nowMs - told.sinceMs < kRefusalSumMs) return false;
    if (told.count == 0) return true;  // none since: the next one is told at once
    log_.event("refused " + std::to_string(told.count) + (told.count == 1 ? " client" : " clients") + " in the last " +
               std::to_string(kRefusalSumMs / 1000) + " s: " + told.reason);
    told.sinceMs = nowMs;
    told.count = 0;
    return false;
  });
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
    clients_.back()->session = service_.openSession();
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
  const std::string_view refusal = service_.fullRefusal();
  (void)::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
  refused("all " + std::to_string(kMaxClients) + " slots taken by clients heard within " +
              std::to_string(kSilentLimitMs / 1000) + " s",
          nowMs);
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
  send(client, std::string(service_.overlongRefusal()));
  client.finished = true;
}

void NetListener::takeLine(Client& client) {
  const std::size_t end = client.input.find_first_of(kLineEnds);
  client.session->takeLine(std::string_view(client.input).substr(0, end));
  client.input.erase(0, end == std::string::npos ? end : end + 1);
}

// Answers the client's commands in order while they need no exchange; true
// when one that does waits for its turn.
bool NetListener::answerWithoutLine(Client& client) {
  while (client.ready()) {
    if (!client.session->hasCommands()) {
      takeLine(client);
      if (!client.session->hasCommands()) continue;  // a line of blanks
    }
    if (!client.session->answerNext(LineUse::NotNow)) return true;
    sendFinishedLine(client);
  }
  return false;
}

void NetListener::sendFinishedLine(Client& client) {
  const std::optional<LineAnswer> answer = client.session->finishedLine();
  if (!answer) return;
  send(client, answer->reply);
  if (answer->close) {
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
    return client != nullptr && !client->finished && !client->backedUp() && client->session->hasCommands();
  });
  if (!turn) return;
  Client& client = *find(*turn);
  client.session->answerNext(LineUse::Now);
  sendFinishedLine(client);
}

NetListener::Client* NetListener::find(LineRounds::ClientId id) {
  const auto found =
      std::find_if(clients_.begin(), clients_.end(), [id](const auto& client) { return client->id == id; });
  return found == clients_.end() ? nullptr : found->get();
}

void NetListener::send(Client& client, const std::string& bytes) {
  client.output += bytes;
  flush(client);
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
