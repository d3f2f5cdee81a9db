// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver put back as a scan or a watch found it, from the status block
// read before its first frame: the operation (VFO or memory), the channel,
// the tuned frequency (memory tuning included) and the mode with its filter.
// Only what the form changed is sent, each frame in turn until one fails,
// and the operating data read after them shows whether the receiver took them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/RunTimeError.h"
#include "receiver/Receiver.h"
#include "receiver/ReceiverData.h"

namespace frgcat {

// What a put-back did: the steps sent, the steps not sent, and the error that
// stopped it half way.
struct PutBackReport {
  std::vector<std::string> done;
  std::vector<std::string> notDone;
  std::optional<RunTimeError> error;
  // Where the read-back found the receiver when it is not as found
  // ("6000.00 CW in VFO operation"); empty when it is, or was not read.
  std::string left;
};

class PutBack {
 public:
  // How the form moves the receiver: the VFO tuned to frequencies, or
  // stored channels recalled.
  enum class Visits { Frequencies, Channels };
  PutBack(Receiver& receiver, Visits visits);

  // The state to put back, as the block read first shows it; what was noted
  // as changed before is forgotten, and a put-back may be sent again.
  void found(const StatusBlock& block);
  // A frame that changes the receiver has gone out; a mode frame among them.
  void noteChanged() { changed_ = true; }
  void noteModeChanged() { changed_ = modeChanged_ = true; }
  bool changed() const { return changed_; }

  // The frames, once only. beforeFirstFrame, when there is a frame to send,
  // runs first (a port to open again after a line fault); what it raises is
  // the report's error, and no frame is sent. Raises StopRequested only; a
  // put-back a stop signal broke off may be sent again.
  PutBackReport send(const std::function<void()>& beforeFirstFrame = {});
  // After a line fault: the port opened afresh and the operating data asked
  // for every half second until limitMs on the clock; once the receiver
  // answers, the whole put-back sent again. Nothing when it did not answer
  // in time or stopAsked said so.
  std::optional<PutBackReport> sendOnceItAnswers(Clock& clock, int limitMs, const std::function<bool()>& stopAsked);

 private:
  struct Step {
    std::string what;
    std::function<void()> send;  // nothing: a step that cannot be sent
  };
  std::vector<Step> steps() const;
  // What differs from the state found goes into the report as not put back.
  void readBack(PutBackReport& report);

  Receiver& receiver_;
  Visits visits_;
  std::optional<StatusBlock> found_;
  bool changed_ = false;
  bool modeChanged_ = false;
  bool sent_ = false;
};

// "put back frequency 14200.00 kHz, mode USB; not put back ...", or
// "nothing to put back".
std::string putBackText(const PutBackReport& report);
// "the receiver was not put back: it is on 6000.00 CW in VFO operation" when
// the read-back found it elsewhere, else empty.
std::string receiverLeftText(const PutBackReport& report);

}  // namespace frgcat
