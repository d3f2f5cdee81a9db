// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the network front listens (FRGCAT_LISTEN, --listen): "PORT"
// (127.0.0.1 only), "ADDR:PORT" or "[ADDR6]:PORT", addresses as numbers,
// never names to look up.
#include <sys/socket.h>

#include <string>
#include <string_view>
#include <variant>

namespace frgcat {

struct ListenAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  std::string text;  // as shown in messages: "127.0.0.1:4532", "[::1]:4532"
};

// The address, or the reason the setting is not one, led by how the setting
// was given ("FRGCAT_LISTEN=4532", "--listen 4532").
std::variant<ListenAddress, std::string> parseListenAddress(std::string_view setting,
                                                            std::string_view given = "FRGCAT_LISTEN=");

}  // namespace frgcat
