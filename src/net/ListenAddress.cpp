// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ListenAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>
#include <optional>

namespace frgcat {

namespace {

std::optional<std::uint16_t> portNumber(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  // An unsigned from_chars takes no sign or leading space and reports overflow as an error; at !=
  // end refuses trailing characters, as in "4532x".
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end || value < 1 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<ListenAddress> ipv4(const std::string& host, std::uint16_t port) {
  ListenAddress out;
  auto* in = reinterpret_cast<sockaddr_in*>(&out.address);
  in->sin_family = AF_INET;
  in->sin_port = htons(port);
  // inet_pton returns 1 only for a numeric address, so "localhost" and the empty host of ":4532"
  // both end here.
  if (inet_pton(AF_INET, host.c_str(), &in->sin_addr) != 1) return std::nullopt;
  out.length = sizeof(sockaddr_in);
  out.text = host + ":" + std::to_string(port);
  return out;
}

std::optional<ListenAddress> ipv6(const std::string& host, std::uint16_t port) {
  ListenAddress out;
  // The storage starts zeroed, so the flow and scope fields not set here stay 0.
  auto* in = reinterpret_cast<sockaddr_in6*>(&out.address);
  in->sin6_family = AF_INET6;
  in->sin6_port = htons(port);
  if (inet_pton(AF_INET6, host.c_str(), &in->sin6_addr) != 1) return std::nullopt;
  out.length = sizeof(sockaddr_in6);
  out.text = "[" + host + "]:" + std::to_string(port);
  return out;
}

}  // namespace

std::variant<ListenAddress, std::string> parseListenAddress(std::string_view setting, std::string_view given) {
  const std::string shown = std::string(given) + std::string(setting);
  const std::string form = " (PORT, ADDR:PORT or [ADDR6]:PORT, e.g. 4532)";
  // The last colon, because an IPv6 address has colons of its own: "[::1]:4532" splits into
  // "[::1]" and "4532". Without a port, "[::1]" splits inside the brackets and is refused for its
  // port text "1]".
  const std::size_t colon = setting.rfind(':');
  if (colon == std::string_view::npos) {
    const std::optional<std::uint16_t> port = portNumber(setting);
    if (!port) return shown + ": not a port from 1 to 65535" + form;
    // The literal always parses, so the result is dereferenced unchecked.
    return *ipv4("127.0.0.1", *port);
  }
  const std::optional<std::uint16_t> port = portNumber(setting.substr(colon + 1));
  if (!port) return shown + ": not a port from 1 to 65535 after the last colon" + form;
  std::string_view host = setting.substr(0, colon);
  std::optional<ListenAddress> address;
  // The brackets are cut off before parsing, "[::1]" becoming "::1". A host with colons but no
  // brackets, as in "::1:4532", matches neither branch, leaves address empty and gets the message
  // below.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    address = ipv6(std::string(host.substr(1, host.size() - 2)), *port);
  else if (host.find(':') == std::string_view::npos) address = ipv4(std::string(host), *port);
  if (!address) return shown + ": not a numeric IPv4 address or a bracketed IPv6 address" + form;
  return *address;
}

}  // namespace frgcat
