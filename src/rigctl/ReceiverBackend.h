// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network front's receiver: the program's one Receiver, with the link
// left open or closed as the operator's code had it, and every read told to
// the program's live state (and with it the operator's band).
//
// When the line fails (hang-up, EIO, the device node gone) the port is
// closed, so that the next exchange opens it afresh: a replugged adapter, or
// a symlink that now leads to a new node, is found by its name. A link the
// program held open is opened again by the first exchange after. A receiver
// that does not answer is lost too, but its port stays open.
#include <cstdint>
#include <optional>

#include "core/Clock.h"
#include "net/LinkRecovery.h"
#include "net/ServerLog.h"
#include "receiver/DialFollower.h"
#include "receiver/LiveState.h"
#include "receiver/Receiver.h"
#include "station/RigBackend.h"

namespace frgcat {

class ReceiverBackend final : public RigBackend, public RecoverableLink, public FollowedReads {
 public:
  // Every read is told to the receiver's live state.
  ReceiverBackend(Receiver& receiver, const Clock& clock, ServerLog& log);

  RigReading readOperating() override;
  std::optional<RigReading> recentOperating(int maxAgeMs) override;
  std::uint8_t readMeter() override;
  std::optional<std::uint8_t> recentMeter(int maxAgeMs) override;
  RigStatus readStatus() override;
  std::optional<bool> knownDialLock(int maxAgeMs) override { return receiver_.knownDialLock(maxAgeMs); }
  void setFrequency(std::uint32_t frequency) override;
  void setMode(ModeSetting setting) override;
  void vfoOperation() override;
  void recallChannel(int channel) override;
  void storeVfoToChannel(int channel) override;
  void setDialLock(bool locked) override;

  // The port opened for good (the server holds it from the start). A port
  // that cannot be opened yet raises, unlogged: no receiver was lost, and
  // the caller says so; the background tries go on as after a loss.
  void holdOpen();
  // True from a failed exchange until a read is answered.
  bool lost() const override { return lost_; }
  // A read of the operating data, the cheapest exchange that shows the receiver answers.
  void tryAgain() override { readOperating(); }
  // The dial follower's reads count as the front's own: a receiver the
  // follower finds gone, or back, is logged as one a client found.
  void readAnswered() override;
  void readFailed(const RunTimeError& error) override { failed(error); }

 private:
  enum class Answer { Read, None };
  // answer: whether the receiver answers the exchange; only an answer shows
  // that it is back.
  template <typename Operation>
  auto exchange(Operation operation, Answer answer);
  void failed(const RunTimeError& error);

  Receiver& receiver_;
  LiveState& live_;  // the receiver's
  const Clock& clock_;
  ServerLog& log_;
  bool lost_ = false;
  bool quiet_ = false;   // a failure now is told by the caller
  bool reopen_ = false;  // the link was held open when the line failed
};

}  // namespace frgcat
