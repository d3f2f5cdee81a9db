// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/WebServer.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <uv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "web/PageAssets.h"

namespace frgcat {

namespace {

// Drives libwebsockets from the caller's poll loop and turns its callbacks into page requests for
// a PageService. start() prepares the libuv loop, the context and then the request check. From
// there watch() and serve() alternate, and callback() hands each library event to onEvent(). Plain
// HTTP connections keep a Transfer in their per-connection slot and WebSocket ones a Page. A
// page's message goes through received() into its input, carryOutOne() gives it to the service,
// and queue() holds the answer until the socket can be written. pages_ is the shared list behind
// the page limit, the turns and the broadcasts.
constexpr std::size_t kHeaderRoom = 2048;
// Used twice: as the most body bytes sent in one HTTP write, and as the receive buffer size of the
// WebSocket protocol.
constexpr std::size_t kChunkBytes = std::size_t{16} * 1024;
constexpr int kPageSendBufferBytes = 32 * 1024;

// Where libwebsockets' own errors go while a server is open.
ServerLog* libraryLog = nullptr;
void libraryLine(int, const char* line) {
  if (libraryLog == nullptr) return;
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  libraryLog->event("web: " + text);
}

// A missing header and an empty one both come back as an empty string. The buffer has one byte
// more than the value because lws_hdr_copy also writes a terminating zero, which the resize takes
// off again.
std::string header(lws* wsi, lws_token_indexes token) {
  const int length = lws_hdr_total_length(wsi, token);
  if (length <= 0) return {};
  std::string value(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = lws_hdr_copy(wsi, value.data(), length + 1, token);
  value.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return value;
}

// The query, its parts joined again by '&' (libwebsockets keeps them apart).
std::string queryOf(lws* wsi) {
  // For /?a=1&token=x the library holds "a=1" and "token=x", and this gives "a=1&token=x" again.
  // The loop ends at the first result of zero or less.
  std::string query;
  std::array<char, 512> part{};
  for (int i = 0; lws_hdr_copy_fragment(wsi, part.data(), part.size(), WSI_TOKEN_HTTP_URI_ARGS, i) > 0; ++i) {
    if (!query.empty()) query += '&';
    query += part.data();
  }
  return query;
}

// Only these four exact paths lead to an asset. A null result, for another path or a name the
// table lacks, becomes a 404 in answerHttp().
const PageAsset* assetFor(std::string_view uri) {
  std::string_view name;
  if (uri == "/") name = "html";
  else if (uri == "/page.js") name = "js";
  else if (uri == "/page.css") name = "css";
  else if (uri == "/audio-worklet.js") name = "worklet";
  else return nullptr;
  for (const PageAsset& asset : pageAssets())
    if (asset.name == name) return &asset;
  return nullptr;
}

// The answers carry nosniff, so a browser goes by this type alone and would not run a script sent
// under another one. Names not matched here are taken as HTML.
const char* contentTypeOf(const PageAsset& asset) {
  if (asset.name == "js" || asset.name == "worklet") return "text/javascript; charset=utf-8";
  if (asset.name == "css") return "text/css; charset=utf-8";
  return "text/html; charset=utf-8";
}

// The 32 in the text is kMaxPages written out, so the two have to change together. It goes out
// under the same content security policy as the assets, which is why it has no inline style or
// script.
constexpr std::string_view kFullPage =
    "<!doctype html><meta charset=utf-8><meta name=viewport content=\"width=device-width\">"
    "<title>frgcat</title><p>frgcat: 32 pages are open already, the most it serves at once. "
    "Close one and load this page again.</p>";

// Asks the socket itself, since at the time of the filter event there is only a descriptor. The
// text is the key for failures_.mayTry(), while failed() is given peerOf()'s text, so the two must
// agree for an address's failures to count.
std::string peerOfSocket(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  char text[INET6_ADDRSTRLEN] = {};
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
  if (address.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  else inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  return text;
}

int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length) {
  lws_context* context = lws_get_context(wsi);
  // The context's user pointer is the WebServer that start() put in info.user. Without one, the
  // event gets the library's default handling.
  auto* server = context != nullptr ? static_cast<WebServer*>(lws_context_user(context)) : nullptr;
  if (server == nullptr) return lws_callback_http_dummy(wsi, reason, user, in, length);
  return server->onEvent(wsi, static_cast<int>(reason), user, in, length);
}

// The first protocol answers plain HTTP; the page's WebSocket asks for the second.
lws_protocols kProtocols[] = {
    {"http", callback, sizeof(void*), 0, 0, nullptr, 0},
    {"frgcat", callback, sizeof(void*), kChunkBytes, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

// What one open page has waiting to be sent, and what it is allowed to do.
struct WebServer::Page {
  lws* wsi = nullptr;
  // Counted up from 1 and not used again, so a number kept after its page has closed finds nothing
  // instead of a newer page.
  std::uint64_t number = 0;
  Access access = Access::None;
  struct Message {
    std::string bytes;  // LWS_PRE bytes of room first
    bool binary = false;
  };
  std::deque<Message> output;
  // Payload bytes in output, without the LWS_PRE room. queue() adds and the writeable event
  // subtracts the same size, or the limit would drift.
  std::size_t queuedBytes = 0;
  std::deque<std::pair<std::string, bool>> input;  // whole messages, and whether binary
  // The pieces so far of a message whose final fragment has not come.
  std::string partial;
  bool partialTooLong = false;
  // Once set it stays set: the page remains in pages_, and counts as open, until its CLOSED event,
  // but nothing more is queued, received or written for it.
  bool dropped = false;
};

// An HTTP answer's body still to be sent.
struct WebServer::Transfer {
  // Points into an asset or into owned, so the Transfer has to live, with owned unchanged, until
  // the last chunk is written.
  std::span<const unsigned char> body;
  std::size_t sent = 0;
  std::string owned;  // a body of our own making
};

WebServer::WebServer(const WebServerSettings&, PageService& service, ServerLog& log)
    : service_(service), log_(log), loop_(std::make_unique<uv_loop_s>()) {}

std::unique_ptr<WebServer> WebServer::open(const WebServerSettings& settings, PageService& service, ServerLog& log,
                                           std::string& problem) {
  // When start() fails at any step, the destructor clears up what had been made by then, so
  // start() can simply return false.
  std::unique_ptr<WebServer> server(new WebServer(settings, service, log));
  if (!server->start(settings, problem)) return nullptr;
  return server;
}

bool WebServer::start(const WebServerSettings& settings, std::string& problem) {
  if (uv_loop_init(loop_.get()) != 0) {
    problem = "the event loop could not be made";
    return false;
  }
  // Tells the destructor that there is a loop to run and close; one that was never initialised
  // must not be touched.
  loopStarted_ = true;
  char host[INET6_ADDRSTRLEN] = {};
  std::uint16_t port = 0;
  const sockaddr_storage& address = settings.address.address;
  if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    port = ntohs(in6.sin6_port);
  } else {
    const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in4.sin_addr, host, sizeof host);
    port = ntohs(in4.sin_port);
  }

  // Set before the context is made, so that errors while binding or loading the certificate reach
  // the log.
  libraryLog = &log_;
  lws_set_log_level(LLL_ERR, libraryLine);
  // The library takes an array with one loop for each service thread; there is one here.
  void* foreign[] = {loop_.get()};
  lws_context_creation_info info{};
  info.port = port;
  info.iface = host;
  info.protocols = kProtocols;
  info.user = this;
  info.foreign_loops = foreign;
  // -1 leaves the process's group and user as they are.
  info.gid = -1;
  info.uid = -1;
  info.options =
      LWS_SERVER_OPTION_LIBUV | LWS_SERVER_OPTION_VALIDATE_UTF8 | LWS_SERVER_OPTION_UV_NO_SIGSEGV_SIGFPE_SPIN;
  // An IPv6 address listens for IPv6 alone and does not take IPv4 connections as mapped addresses;
  // for an IPv4 address the library's IPv6 side is turned off.
  if (address.ss_family == AF_INET6)
    info.options |= LWS_SERVER_OPTION_IPV6_V6ONLY_MODIFY | LWS_SERVER_OPTION_IPV6_V6ONLY_VALUE;
  else info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
  // The certificate path alone decides on TLS, and tls_ later decides whether the cookie is marked
  // Secure.
  tls_ = !settings.certPath.empty();
  if (tls_) {
    info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.ssl_cert_filepath = settings.certPath.c_str();
    info.ssl_private_key_filepath = settings.keyPath.c_str();
  }
  info.timeout_secs = 20;
  // HTTP/1.1 only: the checks read the Host header, which HTTP/2 has not.
  info.alpn = "http/1.1";
  context_ = lws_create_context(&info);
  if (context_ == nullptr) {
    problem = tls_ ? "cannot listen there, or the certificate or key cannot be used" : "cannot listen there";
    return false;
  }
  // "default" is the name the library gives the virtual host it makes from info. Asking for its
  // port gives the real one when the settings had port 0, where the system picks it.
  const int bound = lws_get_vhost_listen_port(lws_get_vhost_by_name(context_, "default"));
  if (bound <= 0) {
    problem = "cannot listen there";
    return false;
  }
  port_ = static_cast<std::uint16_t>(bound);
  std::vector<std::string> hosts = settings.hosts;
  // A browser writes an IPv6 address in brackets in the Host header, so ::1 is listed as "[::1]".
  hosts.emplace_back(address.ss_family == AF_INET6 ? "[" + std::string(host) + "]" : std::string(host));
  // This has to come before the first runLoop(), which may bring in requests, because
  // checkRequest() uses check_ without asking whether it is set.
  check_.emplace(settings.operatorToken, settings.viewerToken, std::move(hosts), port_);
  runLoop();
  return true;
}

WebServer::~WebServer() {
  // Destroying the context can still bring CLOSED events to onEvent(), so pages_ and the service
  // must be alive at this point.
  if (context_ != nullptr) lws_context_destroy(context_);
  if (loopStarted_) {
    // libwebsockets closes its handles on the loop: run it until they are.
    for (int i = 0; i < 100 && uv_run(loop_.get(), UV_RUN_NOWAIT) != 0; ++i) {
    }
    uv_loop_close(loop_.get());
  }
  // Only pages that had no CLOSED event are left here, as that event takes its page off the list
  // before deleting it.
  for (Page* page : pages_) delete page;
  // Last, so that errors from the shutdown are still logged, and only if no other server has put
  // its own log there.
  if (libraryLog == &log_) libraryLog = nullptr;
}

void WebServer::runLoop() { uv_run(loop_.get(), UV_RUN_NOWAIT); }

int WebServer::watch(std::vector<pollfd>& fds, std::int64_t) {
  fds.push_back({uv_backend_fd(loop_.get()), POLLIN, 0});
  const bool work = std::any_of(pages_.begin(), pages_.end(), [](const Page* p) { return !p->input.empty(); });
  // Waiting messages need no socket event, so the wait must not sleep on them. Otherwise libuv's
  // timeout is used as it is: in milliseconds, with -1 for no limit, as poll() takes it.
  return work ? 0 : uv_backend_timeout(loop_.get());
}

void WebServer::serve(std::span<const pollfd>, std::int64_t nowMs) {
  // The library's callbacks carry no time, so the failure counting in them uses this one; it is
  // set before the loop runs.
  nowMs_ = nowMs;
  runLoop();
  carryOutOne();
  logFailures(nowMs);
  // What was queued meanwhile asked to be told when it may be written: the
  // loop takes that in now, not at the next wake.
  runLoop();
}

// Takes turns between pages, so that one with many messages cannot hold up the others. With three
// pages, nextTurn_ 2 and messages at 0 and 1, page 2 is passed over, page 0 is served and
// nextTurn_ becomes (2 + 1 + 1) % 3 = 1. The modulo also brings nextTurn_ back in range after
// pages have closed.
void WebServer::carryOutOne() {
  if (pages_.empty()) return;
  for (std::size_t tried = 0; tried < pages_.size(); ++tried) {
    Page& page = *pages_[(nextTurn_ + tried) % pages_.size()];
    if (page.input.empty()) continue;
    nextTurn_ = (nextTurn_ + tried + 1) % pages_.size();
    auto [message, binary] = std::move(page.input.front());
    page.input.pop_front();
    // Answers go out as text for binary messages too, as queue()'s binary argument is false by
    // default.
    queue(page, binary ? service_.handleBinary(message, page.access)
                       : service_.handlePageText(message, page.access, page.number));
    return;
  }
}

void WebServer::serveWhileBusy(const std::function<std::string(std::string_view, Access)>& busy) {
  runLoop();
  // queue() does not take pages off the list even when it drops one, so the list can be walked
  // while answering.
  for (Page* page : pages_) {
    while (!page->input.empty()) {
      const std::string message = std::move(page->input.front().first);
      page->input.pop_front();
      queue(*page, busy(message, page->access));
    }
  }
  runLoop();
}

void WebServer::broadcast(const std::string& message) {
  for (Page* page : pages_) queue(*page, message);
  runLoop();
}

WebServer::Page* WebServer::pageNumbered(std::uint64_t number) const {
  const auto found =
      std::find_if(pages_.begin(), pages_.end(), [number](const Page* p) { return p->number == number; });
  return found == pages_.end() ? nullptr : *found;
}

void WebServer::sendTo(std::uint64_t page, const std::string& message, bool binary) {
  // Does not run the loop itself: the message leaves when the loop next runs.
  if (Page* found = pageNumbered(page)) queue(*found, message, binary);
}

std::size_t WebServer::waiting(std::uint64_t page) const {
  const Page* found = pageNumbered(page);
  return found == nullptr ? 0 : found->output.size();
}

// Exactly kMaxQueuedBytes may wait, so with 250000 bytes queued a message of 20000 makes 270000,
// over the 262144 allowed, and drops the page. By count, the 257th waiting message does it.
void WebServer::queue(Page& page, const std::string& message, bool binary) {
  if (page.dropped) return;
  page.queuedBytes += message.size();
  if (page.queuedBytes > kMaxQueuedBytes || page.output.size() >= kMaxQueuedMessages) {
    // It has stopped reading: dropped, and nothing more kept for it.
    page.dropped = true;
    page.output.clear();
    log_.event("web: a page that stopped reading was dropped (" + peerOf(page.wsi) + ")");
    // The asynchronous kill lets the loop close the connection later. Closing it here would run
    // the CLOSED event, and delete the page, while callers still hold it or walk pages_.
    lws_set_timeout(page.wsi, PENDING_TIMEOUT_KILLED_BY_PARENT, LWS_TO_KILL_ASYNC);
    return;
  }
  // The library writes the WebSocket frame header into the LWS_PRE bytes before the payload, so
  // they must belong to this buffer.
  std::string bytes(LWS_PRE, '\0');
  bytes += message;
  page.output.push_back({std::move(bytes), binary});
  // Writing is left to the writeable event, which this asks for.
  lws_callback_on_writable(page.wsi);
}

// Puts fragments together up to kMaxMessageBytes. With 10000 bytes held, a piece of 7000 makes
// 17000, over 16384, and sets partialTooLong. The mark stays until the final fragment, so a later
// short piece cannot be joined on after a gap, and the page gets one error for the whole message.
void WebServer::received(Page& page, const char* bytes, std::size_t length, bool binary, bool final) {
  if (page.partial.size() + length > kMaxMessageBytes) page.partialTooLong = true;
  if (!page.partialTooLong) page.partial.append(bytes, length);
  if (!final) return;
  if (page.partialTooLong) queue(page, R"({"type":"error","reason":"the message is too long"})");
  else if (page.input.size() >= kMaxWaitingMessages)
    queue(page, R"({"type":"error","reason":"too many requests waiting; this one was not carried out"})");
  else page.input.emplace_back(std::move(page.partial), binary);
  // Needed on every path, also after the move, so that the next message starts empty.
  page.partial.clear();
  page.partialTooLong = false;
}

std::string WebServer::peerOf(lws* wsi) const {
  std::array<char, 64> name{};
  lws_get_peer_simple(wsi, name.data(), name.size());
  return name.data();
}

void WebServer::logFailures(std::int64_t nowMs) {
  for (const std::string& line : failures_.takeSummaries(nowMs)) log_.event("web: " + line);
}

// Sends a whole short answer at once, without a Transfer. Both results are non-zero, so an upgrade
// that is refused does not go on; -1 also closes the connection.
int WebServer::refuse(lws* wsi, int status, const char* text) {
  std::array<unsigned char, LWS_PRE + kHeaderRoom> buffer{};
  unsigned char* start = buffer.data() + LWS_PRE;
  unsigned char* p = start;
  unsigned char* end = buffer.data() + buffer.size() - 1;
  const std::size_t length = std::strlen(text);
  // Each helper returns non-zero when the header does not fit before end, and the chain stops
  // there. The 8 is the length of "no-store".
  if (lws_add_http_common_headers(wsi, static_cast<unsigned>(status), "text/plain; charset=utf-8", length, &p, end) ||
      lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("cache-control:"),
                                  reinterpret_cast<const unsigned char*>("no-store"), 8, &p, end) ||
      lws_finalize_write_http_header(wsi, start, &p, end))
    return -1;
  if (length > 0) {
    // lws_write may frame the body in the LWS_PRE bytes before it.
    std::vector<unsigned char> body(LWS_PRE + length);
    std::copy_n(text, length, body.begin() + LWS_PRE);
    if (lws_write(wsi, body.data() + LWS_PRE, length, LWS_WRITE_HTTP_FINAL) < 0) return -1;
  }
  return lws_http_transaction_completed(wsi) ? -1 : 1;
}

int WebServer::checkRequest(lws* wsi, bool upgrade, Access& access, bool& tokenInQuery) {
  const std::string host = header(wsi, WSI_TOKEN_HOST);
  const std::string origin = header(wsi, WSI_TOKEN_ORIGIN);
  const std::string cookie = header(wsi, WSI_TOKEN_HTTP_COOKIE);
  const std::string query = queryOf(wsi);
  const Verdict verdict = check_->check({host, origin, cookie, query, upgrade});
  access = verdict.access;
  tokenInQuery = verdict.tokenInQuery;
  // Only a 401 counts as a failed try for the address, and the connection filter asks for that
  // count when the address connects again. A 421 or 403 does not count.
  if (verdict.status == 401) failures_.failed(peerOf(wsi), nowMs_);
  return verdict.status;
}

// Writes the headers only and leaves the body in transfer for the writeable event, which sends it
// in chunks.
int WebServer::answerHttp(lws* wsi, Transfer& transfer, const char* uri) {
  Access access = Access::None;
  bool tokenInQuery = false;
  const int status = checkRequest(wsi, false, access, tokenInQuery);
  if (status == 421) return refuse(wsi, 421, "frgcat: not a name this page answers to\n");
  if (status != 200) return refuse(wsi, 401, "");
  const std::string_view path(uri);
  const PageAsset* asset = assetFor(path);
  if (asset == nullptr) return refuse(wsi, 404, "");
  // Counts open WebSockets, not loaded pages. Scripts and styles are still served when full; only
  // the HTML is replaced.
  const bool full = asset->name == "html" && pages_.size() >= kMaxPages;
  const bool gzip = !full && header(wsi, WSI_TOKEN_HTTP_ACCEPT_ENCODING).find("gzip") != std::string::npos;
  if (full) {
    transfer.owned = kFullPage;
    // Set after owned is filled, since the assignment may move its characters.
    transfer.body = {reinterpret_cast<const unsigned char*>(transfer.owned.data()), transfer.owned.size()};
  } else {
    transfer.body = gzip ? asset->gzipped : asset->plain;
  }
  // A kept connection uses the same Transfer for its next request, so the count has to start
  // again.
  transfer.sent = 0;

  std::array<unsigned char, LWS_PRE + kHeaderRoom> buffer{};
  unsigned char* start = buffer.data() + LWS_PRE;
  unsigned char* p = start;
  unsigned char* end = buffer.data() + buffer.size() - 1;
  // p is captured by reference and moves on with each header, so the headers follow one another in
  // the buffer.
  const auto add = [&](const char* name, const std::string& value) {
    return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(value.data()),
                                       static_cast<int>(value.size()), &p, end) == 0;
  };
  bool ok =
      lws_add_http_common_headers(wsi, full ? 503 : 200, full ? "text/html; charset=utf-8" : contentTypeOf(*asset),
                                  transfer.body.size(), &p, end) == 0;
  ok = ok && add("cache-control:", "no-store");
  ok = ok && add("x-content-type-options:", "nosniff");
  // The page's address may hold ?token=, and this keeps it out of the Referer header.
  ok = ok && add("referrer-policy:", "no-referrer");
  ok = ok && add("x-frame-options:", "DENY");
  // Everything not named is forbidden, inline scripts and styles included; connect-src 'self' is
  // what lets the page open its WebSocket.
  ok = ok && add("content-security-policy:",
                 "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self' data:; "
                 "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  if (gzip) ok = ok && add("content-encoding:", "gzip");
  // A token given in the address is handed back as a cookie, so the requests that follow carry it
  // without the query. HttpOnly hides it from scripts. Secure is added only under TLS, because a
  // browser would not keep such a cookie from plain HTTP.
  if (tokenInQuery) {
    const std::string token = std::string(queryValue(queryOf(wsi), "token"));
    ok = ok && add("set-cookie:", std::string(kTokenCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict" +
                                      (tls_ ? "; Secure" : ""));
  }
  if (!ok || lws_finalize_write_http_header(wsi, start, &p, end)) return -1;
  lws_callback_on_writable(wsi);
  return 0;
}

int WebServer::onEvent(lws* wsi, int event, void* user, void* in, std::size_t length) {
  const auto reason = static_cast<lws_callback_reasons>(event);
  // Each connection has room for one pointer, as kProtocols asks: a Transfer under "http", a Page
  // under "frgcat". The protocol decides which cast is right.
  void** slot = static_cast<void**>(user);
  switch (reason) {
    case LWS_CALLBACK_FILTER_NETWORK_CONNECTION: {
      // For this event, in is the socket's descriptor and not a pointer. Returning 1 turns the
      // connection away before any request is read.
      const std::string peer = peerOfSocket(static_cast<int>(reinterpret_cast<std::intptr_t>(in)));
      if (failures_.mayTry(peer, nowMs_)) return 0;
      failures_.turnedAway(peer);
      return 1;
    }
    case LWS_CALLBACK_HTTP: {
      auto* transfer = static_cast<Transfer*>(*slot);
      // Made at the first request and kept for later ones on the same connection; the close or
      // protocol-drop event deletes it.
      if (transfer == nullptr) *slot = transfer = new Transfer;
      return answerHttp(wsi, *transfer, static_cast<const char*>(in));
    }
    case LWS_CALLBACK_HTTP_WRITEABLE: {
      auto* transfer = static_cast<Transfer*>(*slot);
      if (transfer == nullptr) return 0;
      const std::size_t left = transfer->body.size() - transfer->sent;
      // A body of 40000 bytes goes out as 16384, 16384 and 7232. Each part is copied because the
      // library needs LWS_PRE writable bytes before it.
      const std::size_t now = std::min(left, kChunkBytes);
      std::vector<unsigned char> chunk(LWS_PRE + now);
      std::copy_n(transfer->body.data() + transfer->sent, now, chunk.begin() + LWS_PRE);
      const bool last = now == left;
      if (lws_write(wsi, chunk.data() + LWS_PRE, now, last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) !=
          static_cast<int>(now))
        return -1;
      transfer->sent += now;
      if (!last) {
        lws_callback_on_writable(wsi);
        return 0;
      }
      return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    case LWS_CALLBACK_CLOSED_HTTP:
    case LWS_CALLBACK_HTTP_DROP_PROTOCOL:
      // The slot is a Transfer only under the first protocol. It is set to null after the delete,
      // so a second of these events does not free it again.
      if (lws_get_protocol(wsi) == &kProtocols[0] && *slot != nullptr) {
        delete static_cast<Transfer*>(*slot);
        *slot = nullptr;
      }
      return 0;
    case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE: {
      Access access = Access::None;
      bool tokenInQuery = false;
      const int status = checkRequest(wsi, true, access, tokenInQuery);
      if (status == 421) return refuse(wsi, 421, "");
      if (status == 403) return refuse(wsi, 403, "");
      if (status != 200) return refuse(wsi, 401, "");
      if (pages_.size() >= kMaxPages) return refuse(wsi, 503, "");
      return 0;
    }
    // The room is checked here again because, with 31 pages open, two connections could both pass
    // the upgrade check before either is established.
    case LWS_CALLBACK_ESTABLISHED: {
      Access access = Access::None;
      bool tokenInQuery = false;
      // The headers are still there: the check is made again, for the access.
      if (checkRequest(wsi, true, access, tokenInQuery) != 200 || pages_.size() >= kMaxPages) return -1;
      // A small send buffer: a page that stops reading is seen to by its
      // queue here, within a bound, not hidden in the kernel's megabytes.
      const int sendBuffer = kPageSendBufferBytes;
      (void)::setsockopt(lws_get_socket_fd(wsi), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
      auto* page = new Page;
      page->wsi = wsi;
      page->access = access;
      page->number = nextPageNumber_++;
      *slot = page;
      pages_.push_back(page);
      // The page must have its wsi by now, since queue() uses it to ask for the writeable event.
      for (const std::string& message : service_.welcome(access)) queue(*page, message);
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      auto* page = static_cast<Page*>(*slot);
      if (page != nullptr && !page->dropped)
        received(*page, static_cast<const char*>(in), length, lws_frame_is_binary(wsi) != 0,
                 lws_is_final_fragment(wsi) != 0);
      return 0;
    }
    // Sends one message for each event and asks for another event while more wait. For a dropped
    // page the -1 closes the connection.
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      auto* page = static_cast<Page*>(*slot);
      if (page == nullptr || page->dropped) return -1;
      if (page->output.empty()) return 0;
      Page::Message& message = page->output.front();
      const std::size_t size = message.bytes.size() - LWS_PRE;
      if (lws_write(wsi, reinterpret_cast<unsigned char*>(message.bytes.data()) + LWS_PRE, size,
                    message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT) < static_cast<int>(size))
        return -1;
      page->queuedBytes -= size;
      page->output.pop_front();
      if (!page->output.empty()) lws_callback_on_writable(wsi);
      return 0;
    }
    case LWS_CALLBACK_CLOSED: {
      auto* page = static_cast<Page*>(*slot);
      // A connection turned away in ESTABLISHED has no Page, so there is nothing to undo.
      if (page == nullptr) return 0;
      // Off the list before the service is told, so that a broadcast made from closed() does not
      // reach this page.
      pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
      service_.closed(page->number);
      delete page;
      *slot = nullptr;
      return 0;
    }
    default: return lws_callback_http_dummy(wsi, reason, user, in, length);
  }
}

}  // namespace frgcat
