// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one check every request to the page's front passes before any path is
// looked at: the Host it names (a name this front answers to, or 421, so a
// name rebound to 127.0.0.1 by someone's DNS gets nothing), a WebSocket
// upgrade's Origin (its own Host's, or 403, so another site's page cannot
// drive the receiver), then the token, from the query or the cookie (401
// without one). Pure: the request's headers in, a verdict out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frgcat {

enum class Access { None, Viewer, Operator };

struct RequestFacts {
  std::string host;      // the Host header
  std::string origin;    // the Origin header; empty when not sent
  std::string cookie;    // the Cookie header
  std::string query;     // after the '?', undecoded
  bool upgrade = false;  // a WebSocket upgrade
};

struct Verdict {
  int status = 200;  // 200, 401, 403 or 421
  Access access = Access::None;
  bool tokenInQuery = false;  // the token came in the address: the answer sets the cookie
};

inline constexpr std::string_view kTokenCookie = "frgcat_token";

class RequestCheck {
 public:
  // hosts: the names the front answers to besides "localhost" (the listen
  // address's own, those of --web-host), without port; port: the one bound.
  // An empty viewer token lets no one view only.
  RequestCheck(std::string operatorToken, std::string viewerToken, std::vector<std::string> hosts, std::uint16_t port);

  Verdict check(const RequestFacts& request) const;
  bool hostAllowed(std::string_view host) const;
  Access accessOf(std::string_view token) const;

 private:
  std::string operatorToken_;
  std::string viewerToken_;
  std::vector<std::string> hosts_;
  std::uint16_t port_;
};

// The value of name in a query ("a=1&token=..."), or in a Cookie header
// ("a=1; frgcat_token=..."); empty when not there.
std::string_view queryValue(std::string_view query, std::string_view name);
std::string_view cookieValue(std::string_view cookie, std::string_view name);

}  // namespace frgcat
