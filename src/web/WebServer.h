// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's HTTP and WebSocket server, on libwebsockets, served inside the
// program's one wait: libwebsockets runs on a libuv loop of our own whose
// one descriptor (uv_backend_fd) this source watches, and that loop is run
// without waiting (UV_RUN_NOWAIT) when it is ready. So no thread but the
// wait's own touches a socket, the receiver or the live state.
//
// Every request passes the RequestCheck before any path is looked at. The
// page's assets are sent gzip'd to a browser that takes it. Messages from a
// page are queued and one is carried out a turn, as the rigctld front does.
// A page that stops reading is dropped once what waits for it passes
// kMaxQueuedBytes or kMaxQueuedMessages; the 33rd page gets a page that
// says there is no room.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/WaitSource.h"
#include "net/ListenAddress.h"
#include "net/ServerLog.h"
#include "web/PageService.h"
#include "web/RequestCheck.h"
#include "web/TokenFailures.h"

struct lws;
struct lws_context;
struct uv_loop_s;

namespace frgcat {

struct WebServerSettings {
  ListenAddress address;
  std::string operatorToken;
  std::string viewerToken;         // empty: none
  std::vector<std::string> hosts;  // names given besides the address's own and localhost
  std::string certPath;            // both empty: plain http
  std::string keyPath;
};

class WebServer final : public WaitSource {
 public:
  static constexpr std::size_t kMaxPages = 32;
  static constexpr std::size_t kMaxQueuedBytes = std::size_t{256} * 1024;
  // A page this many messages behind has stopped reading: two minutes of
  // the state at two changes a second, or a few seconds of a scan's points.
  static constexpr std::size_t kMaxQueuedMessages = 256;
  // A longer message from a page is answered with an error, unread.
  static constexpr std::size_t kMaxMessageBytes = std::size_t{16} * 1024;
  // Messages a page may have waiting to be carried out; past it, each one
  // more is answered with an error.
  static constexpr std::size_t kMaxWaitingMessages = 64;

  // Binds and listens; nothing, and the reason in problem, when it cannot.
  static std::unique_ptr<WebServer> open(const WebServerSettings& settings, PageService& service, ServerLog& log,
                                         std::string& problem);
  ~WebServer() override;
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;

  // While the front holds the line for long (a scan): the sockets served,
  // and every message waiting answered by busy instead of carried out.
  void serveWhileBusy(const std::function<std::string(std::string_view, Access)>& busy);
  // Queues message for every open page.
  void broadcast(const std::string& message);
  // Queues a message for the page of that number; nothing when it has gone.
  void sendTo(std::uint64_t page, const std::string& message, bool binary);
  // The messages waiting to go to the page of that number (0 when gone).
  std::size_t waiting(std::uint64_t page) const;
  std::size_t pageCount() const { return pages_.size(); }
  std::uint16_t port() const { return port_; }
  bool tls() const { return tls_; }

  struct Page;
  struct Transfer;
  // libwebsockets' callback, for every connection of this server.
  int onEvent(lws* wsi, int reason, void* user, void* in, std::size_t length);

 private:
  WebServer(const WebServerSettings& settings, PageService& service, ServerLog& log);
  bool start(const WebServerSettings& settings, std::string& problem);
  void runLoop();
  Page* pageNumbered(std::uint64_t number) const;
  void carryOutOne();
  void queue(Page& page, const std::string& message, bool binary = false);
  int answerHttp(lws* wsi, Transfer& transfer, const char* uri);
  int refuse(lws* wsi, int status, const char* text);
  int checkRequest(lws* wsi, bool upgrade, Access& access, bool& tokenInQuery);
  std::string peerOf(lws* wsi) const;
  void received(Page& page, const char* bytes, std::size_t length, bool binary, bool final);
  void logFailures(std::int64_t nowMs);

  PageService& service_;
  ServerLog& log_;
  std::optional<RequestCheck> check_;  // made once the port is bound
  TokenFailures failures_;
  std::unique_ptr<uv_loop_s> loop_;
  bool loopStarted_ = false;
  lws_context* context_ = nullptr;
  std::uint16_t port_ = 0;
  bool tls_ = false;
  std::vector<Page*> pages_;
  std::uint64_t nextPageNumber_ = 1;
  std::size_t nextTurn_ = 0;
  std::int64_t nowMs_ = 0;
};

}  // namespace frgcat
