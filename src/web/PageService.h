// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the page's server asks of the front behind it: the messages a newly
// opened page gets first, and the one reply to each message a page sends.
// Binary messages are for fronts that stream; this one answers each with an
// error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/RequestCheck.h"

namespace frgcat {

class PageService {
 public:
  virtual ~PageService() = default;
  virtual std::vector<std::string> welcome(Access access) = 0;
  virtual std::string handleText(std::string_view message, Access access) = 0;
  virtual std::string handleBinary(std::string_view message, Access access) = 0;
  // The same with the page it comes from (each page has its own number for
  // as long as it is open), for a front that keeps something per page.
  virtual std::string handlePageText(std::string_view message, Access access, std::uint64_t) {
    return handleText(message, access);
  }
  // The page has gone.
  virtual void closed(std::uint64_t) {}
};

}  // namespace frgcat
