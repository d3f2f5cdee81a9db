// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/RequestCheck.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "web/WebToken.h"

namespace frgcat {

namespace {

// Decides what a request may do from its Host, Origin, query and cookie. RequestCheck::check runs
// the steps in order and returns at the first refusal; host names and origins go through the
// case-blind comparison here, tokens through sameToken. The helpers return views into the text
// they are given, so that text must outlive the result.
bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// "name", "name:port", "[v6]", "[v6]:port" split; false for a malformed one.
bool splitHost(std::string_view host, std::string_view& name, std::string_view& port) {
  // A bracketed IPv6 address has colons of its own, so the port is sought only after the bracket:
  // "[::1]:8080" gives "[::1]" and "8080". The brackets stay in the name, so a listed host needs
  // them too.
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(0, close + 1);
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return false;
    port = rest.empty() ? rest : rest.substr(1);
    return true;
  }
  const std::size_t colon = host.find(':');
  name = host.substr(0, colon);
  port = colon == std::string_view::npos ? std::string_view() : host.substr(colon + 1);
  return true;
}

// Returns the first match, still undecoded. A missing name and an empty value both give an empty
// view.
std::string_view valueIn(std::string_view list, std::string_view name, char separator) {
  while (!list.empty()) {
    const std::size_t end = list.find(separator);
    std::string_view item = list.substr(0, end);
    while (item.starts_with(' ')) item.remove_prefix(1);
    // The '=' must follow the name directly, so "token2=x" does not match "token". The size test
    // comes first to keep the index in range.
    if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=')
      return item.substr(name.size() + 1);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

std::string_view queryValue(std::string_view query, std::string_view name) { return valueIn(query, name, '&'); }
std::string_view cookieValue(std::string_view cookie, std::string_view name) { return valueIn(cookie, name, ';'); }

RequestCheck::RequestCheck(std::string operatorToken, std::string viewerToken, std::vector<std::string> hosts,
                           std::uint16_t port)
    : operatorToken_(std::move(operatorToken)),
      viewerToken_(std::move(viewerToken)),
      hosts_(std::move(hosts)),
      port_(port) {
  hosts_.emplace_back("localhost");
}

bool RequestCheck::hostAllowed(std::string_view host) const {
  std::string_view name;
  std::string_view port;
  if (!splitHost(host, name, port) || name.empty()) return false;
  if (!port.empty()) {
    // Parsed wider than 16 bits, so 73616 is compared as it is and does not wrap round to 8080.
    // Trailing characters, as in "8080x", are refused; a Host without a port passes.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value != port_) return false;
  }
  return std::any_of(hosts_.begin(), hosts_.end(), [name](const std::string& h) { return sameText(h, name); });
}

Access RequestCheck::accessOf(std::string_view token) const {
  // Both compared, whichever matches, so the time tells nothing of which.
  const bool isOperator = sameToken(token, operatorToken_);
  const bool isViewer = !viewerToken_.empty() && sameToken(token, viewerToken_);
  // A token that matches both gets the operator's access.
  if (isOperator) return Access::Operator;
  return isViewer ? Access::Viewer : Access::None;
}

Verdict RequestCheck::check(const RequestFacts& request) const {
  if (!hostAllowed(request.host)) return {421, Access::None, false};
  // The Origin is compared with the request's own Host, which is why the Host has to be accepted
  // first.
  if (request.upgrade && !request.origin.empty()) {
    const bool same =
        sameText(request.origin, "http://" + request.host) || sameText(request.origin, "https://" + request.host);
    if (!same) return {403, Access::None, false};
  }
  // A query token that matches nothing is not final: the cookie is still tried.
  const std::string_view fromQuery = queryValue(request.query, "token");
  if (!fromQuery.empty()) {
    const Access access = accessOf(fromQuery);
    if (access != Access::None) return {200, access, true};
  }
  const Access access = accessOf(cookieValue(request.cookie, kTokenCookie));
  if (access == Access::None) return {401, Access::None, false};
  return {200, access, false};
}

}  // namespace frgcat
