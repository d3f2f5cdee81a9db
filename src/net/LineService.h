// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a network front's protocol does with the lines its clients send, so
// that the listener knows sockets, buffers and slots and no protocol: each
// client gets its own session, which answers one line at a time, and the
// protocol says in its own words why a client was refused.
#include <memory>
#include <string>
#include <string_view>

namespace frgcat {

struct LineAnswer {
  std::string reply;
  bool close = false;  // the client asked to end
};

// One client's conversation, with whatever the protocol keeps of it.
class LineSession {
 public:
  virtual ~LineSession() = default;
  virtual LineAnswer answer(std::string_view line) = 0;
};

class LineService {
 public:
  virtual ~LineService() = default;
  virtual std::unique_ptr<LineSession> openSession() = 0;
  // Sent to a client turned away because every slot is taken.
  virtual std::string_view fullRefusal() const = 0;
  // Sent before a client is closed for a line longer than the listener takes.
  virtual std::string_view overlongRefusal() const = 0;
};

}  // namespace frgcat
