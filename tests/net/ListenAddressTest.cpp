// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "net/ListenAddress.h"

namespace frgcat {
namespace {

// Checks the parser of listen settings by table: a good setting gives a ListenAddress with its
// normalized text, a bad one gives a message instead, both held in one variant.
TEST(ListenAddress, TakesTheThreeForms) {
  const std::pair<const char*, const char*> good[] = {
      {"4532", "127.0.0.1:4532"},
      {"1", "127.0.0.1:1"},
      {"65535", "127.0.0.1:65535"},
      {"0.0.0.0:4532", "0.0.0.0:4532"},
      {"192.168.1.5:4000", "192.168.1.5:4000"},
      {"[::1]:4532", "[::1]:4532"},
      {"[::]:4532", "[::]:4532"},
  };
  for (const auto& [setting, shown] : good) {
    SCOPED_TRACE(setting);
    const auto parsed = parseListenAddress(setting);
    // The message is fetched only if the assertion fails, when the variant does hold a string;
    // fetching it after a success would throw.
    ASSERT_TRUE(std::holds_alternative<ListenAddress>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<ListenAddress>(parsed).text, shown);
  }
  // The text alone does not show which socket family was filled in, so one address of each family
  // is checked.
  EXPECT_EQ(std::get<ListenAddress>(parseListenAddress("4532")).address.ss_family, AF_INET);
  EXPECT_EQ(std::get<ListenAddress>(parseListenAddress("[::1]:4532")).address.ss_family, AF_INET6);
}

TEST(ListenAddress, RefusesWithTheReason) {
  const std::pair<const char*, const char*> bad[] = {
      {"", "not a port"},
      {"0", "not a port"},
      {"65536", "not a port"},
      {"45x", "not a port"},
      {"-1", "not a port"},
      {"127.0.0.1:", "not a port"},
      {"127.0.0.1:0", "not a port"},
      {"[::1]", "not a port"},
      {"localhost:4532", "not a numeric"},
      {"::1:4532", "not a numeric"},
      {"1.2.3:4532", "not a numeric"},
      {"[127.0.0.1]:4532", "not a numeric"},
  };
  for (const auto& [setting, reason] : bad) {
    SCOPED_TRACE(setting);
    const auto parsed = parseListenAddress(setting);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    const std::string& message = std::get<std::string>(parsed);
    // The message must open with the setting as given: for "45x" that is "FRGCAT_LISTEN=45x: ".
    // The reason may stand anywhere in it.
    EXPECT_EQ(message.rfind(std::string("FRGCAT_LISTEN=") + setting + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace frgcat
