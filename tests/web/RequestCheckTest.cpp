// SPDX-License-Identifier: GPL-3.0-or-later
// The one check before any path: Host (421), an upgrade's Origin (403), the
// token from the query or the cookie (401), and which token it was.
#include <gtest/gtest.h>

#include "web/RequestCheck.h"

namespace frgcat {
namespace {

// Puts made-up request facts through RequestCheck and compares the status, the access granted and
// whether the query's token was the one used. The Host is judged first, then the Origin of an
// upgrade, then the token, so a request with several faults gets the status of the first. The last
// test covers the two helpers that pick a value out of a query or a cookie text.
const std::string kOperator = "0123456789abcdef0123456789abcdef";
const std::string kViewer = "fedcba9876543210fedcba9876543210";
// Another cookie stands in front, so the token has to be found by its name and not at the start of
// the text.
const std::string kCookie = "theme=dark; frgcat_token=" + kOperator;

TEST(RequestCheck, HostOriginAndTokenInThatOrder) {
  const RequestCheck check(kOperator, kViewer, {"127.0.0.1", "shack.lan"}, 8073);
  // The facts are Host, Origin, cookie, query and whether it is an upgrade. The rows with a wrong
  // Host carry a good cookie and still get 421, which fixes the order of the checks. The wrong
  // token keeps the full 32 characters, so its length alone does not give it away. When a bad
  // query falls back on the cookie, the last flag is false, because it tells which token was
  // accepted, not whether the query held one.
  const struct {
    const char* name;
    RequestFacts request;
    Verdict verdict;
  } cases[] = {
      {"token in the query", {"127.0.0.1:8073", "", "", "token=" + kOperator}, {200, Access::Operator, true}},
      {"token in the cookie", {"127.0.0.1:8073", "", kCookie, ""}, {200, Access::Operator, false}},
      {"viewer's token", {"127.0.0.1:8073", "", "frgcat_token=" + kViewer, ""}, {200, Access::Viewer, false}},
      {"no token", {"127.0.0.1:8073", "", "", ""}, {401, Access::None, false}},
      {"a wrong token", {"127.0.0.1:8073", "", "", "token=" + kViewer.substr(1) + "0"}, {401, Access::None, false}},
      {"a wrong query falls back on the cookie",
       {"127.0.0.1:8073", "", kCookie, "token=x"},
       {200, Access::Operator, false}},
      {"localhost", {"localhost:8073", "", kCookie, ""}, {200, Access::Operator, false}},
      {"LOCALHOST without a port", {"LOCALHOST", "", kCookie, ""}, {200, Access::Operator, false}},
      {"a --web-host name", {"shack.lan:8073", "", kCookie, ""}, {200, Access::Operator, false}},
      {"a rebound name", {"attacker.example:8073", "", kCookie, ""}, {421, Access::None, false}},
      {"another port", {"127.0.0.1:80", "", kCookie, ""}, {421, Access::None, false}},
      {"no Host", {"", "", kCookie, ""}, {421, Access::None, false}},
      {"a name that only starts like one",
       {"127.0.0.1.attacker.example:8073", "", kCookie, ""},
       {421, Access::None, false}},
      {"an upgrade from its own page",
       {"127.0.0.1:8073", "http://127.0.0.1:8073", kCookie, "", true},
       {200, Access::Operator, false}},
      {"an upgrade from another site",
       {"127.0.0.1:8073", "http://attacker.example", kCookie, "", true},
       {403, Access::None, false}},
      {"an upgrade from another port",
       {"127.0.0.1:8073", "http://127.0.0.1:9000", kCookie, "", true},
       {403, Access::None, false}},
      {"an upgrade with no token",
       {"127.0.0.1:8073", "http://127.0.0.1:8073", "", "", true},
       {401, Access::None, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = check.check(c.request);
    EXPECT_EQ(verdict.status, c.verdict.status);
    EXPECT_EQ(verdict.access, c.verdict.access);
    EXPECT_EQ(verdict.tokenInQuery, c.verdict.tokenInQuery);
  }
}

TEST(RequestCheck, NoViewerTokenLetsNoOneViewOnly) {
  const RequestCheck check(kOperator, "", {"127.0.0.1"}, 8073);
  // An unset viewer token is an empty text, and so is the token of a request that brings none.
  // Comparing the two plainly would find them equal and grant view access.
  EXPECT_EQ(check.accessOf(""), Access::None);
  EXPECT_EQ(check.accessOf(kOperator), Access::Operator);
}

TEST(RequestCheck, ValuesOfTheQueryAndTheCookie) {
  EXPECT_EQ(queryValue("a=1&token=xyz&b=2", "token"), "xyz");
  // Names must match whole: "mytoken" ends in "token" but is another name, and an absent name
  // gives an empty text.
  EXPECT_EQ(queryValue("mytoken=1", "token"), "");
  EXPECT_EQ(cookieValue("a=1;  frgcat_token=abc", "frgcat_token"), "abc");
  EXPECT_EQ(cookieValue("xfrgcat_token=abc", "frgcat_token"), "");
}

}  // namespace
}  // namespace frgcat
