// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A load of the channel file into the receiver, run on the receiver's own
// operations: the block first, then channel by channel, the VFO put back, and
// the block again to see that every channel reads back as written.
#include <cstddef>
#include <functional>
#include <vector>

#include "memory/ChannelFile.h"
#include "memory/LoadPlan.h"
#include "receiver/Receiver.h"

namespace frgcat {

struct LoadProgress {
  std::size_t channel;  // the one about to be stored, from 1
  std::size_t count;
  double secondsLeft;  // of line time, this channel included
};

struct LoadOutcome {
  enum class Result { Loaded, NotReadBack, Interrupted, DialLocked };
  Result result = Result::Loaded;
  std::vector<int> notReadBack;  // channels written that read back otherwise
};

class ChannelLoader {
 public:
  ChannelLoader(Receiver& receiver, std::vector<ChannelRow> rows);

  // Asked before each channel: true stops the load there; the VFO is then put
  // back and the channels written so far are read back.
  void onStopAsked(std::function<bool()> stopAsked) { stopAsked_ = std::move(stopAsked); }
  void onProgress(std::function<void(const LoadProgress&)> progress) { progress_ = std::move(progress); }
  // Told the block read first, once it is known that frames will follow and
  // before the first of them.
  void onBeforeFirstFrame(std::function<void(const StatusBlock&)> before) { before_ = std::move(before); }

  // A locked dial would ignore the frequencies and store the one it is on in
  // every channel: then nothing is sent after the status request. Raises what
  // the receiver raises; written() then says which channels were stored, and
  // the link is left as the failure left it.
  LoadOutcome run();

  // Channels whose store frame has gone out, in the order they were stored.
  const std::vector<int>& written() const { return written_; }
  // Whether any frame that changes the receiver has gone out.
  bool changedReceiver() const { return changed_; }
  const LoadPlan& plan() const { return plan_; }

 private:
  void perform(const std::vector<LoadStep>& steps);
  double secondsLeftFrom(std::size_t index) const;
  // Of the channels written.
  std::vector<int> notReadBack(const StatusBlock& after) const;

  Receiver& receiver_;
  std::vector<ChannelRow> rows_;
  LoadPlan plan_;
  std::vector<int> written_;
  bool changed_ = false;
  std::function<bool()> stopAsked_ = [] { return false; };
  std::function<void(const LoadProgress&)> progress_ = [](const LoadProgress&) {};
  std::function<void(const StatusBlock&)> before_ = [](const StatusBlock&) {};
};

}  // namespace frgcat
