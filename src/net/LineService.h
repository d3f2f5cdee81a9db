// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a network front's protocol does with the lines its clients send, so
// that the listener knows sockets, buffers, slots and turns, and no
// protocol. Each client gets a session of its own. The listener hands it a
// whole line; the session splits it into its commands and answers them one
// at a time, each first tried without the receiver's line (LineUse::NotNow)
// and, when it needs the line, again in the client's turn (LineUse::Now).
// When the line is wholly answered, or a command ended the connection, the
// session gives the line's reply to send in one piece.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace frgcat {

// Whether a command may put bytes on the receiver's line now: a client's
// turn in the line's rounds, or a try that answers only what is known already.
enum class LineUse { Now, NotNow };

struct LineAnswer {
  std::string reply;
  bool close = false;  // the client asked to end
};

// One client's conversation, with whatever the protocol keeps of it.
class LineSession {
 public:
  virtual ~LineSession() = default;
  // A line the client sent, without its line end; its commands wait to be answered.
  virtual void takeLine(std::string_view line) = 0;
  // Commands of the line taken that are still to be answered.
  virtual bool hasCommands() const = 0;
  // Answers the next command. With LineUse::NotNow, false when it needs the
  // line: then nothing was sent and the session is as it was.
  virtual bool answerNext(LineUse use) = 0;
  // The whole line's reply once nothing of it is left to answer (or the
  // client asked to end); nothing while commands of it wait.
  virtual std::optional<LineAnswer> finishedLine() = 0;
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
