// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a load of the channel file does on the line, worked out before any of
// it is sent: for each channel the frequency, the mode and the store, and at
// the end the VFO back where it was. Pure: rows and the receiver's block in,
// steps out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "memory/ChannelFile.h"
#include "receiver/CatFrame.h"
#include "receiver/ReceiverData.h"

namespace frgcat {

struct LoadStep {
  enum class Kind { VfoOperation, SetFrequency, SetMode, Store, Recall };
  Kind kind;
  std::uint32_t value = 0;  // the frequency (10 Hz units), the mode's set code or the channel
  bool operator==(const LoadStep&) const = default;
};

struct ChannelSteps {
  int channel;
  int line;               // of the row in the file
  std::uint8_t modeCode;  // the receiver's mode once the steps are done
  std::vector<LoadStep> steps;
};

// Where the receiver is to be left: the VFO on this frequency and mode, and
// the channel to recall when it was in memory operation.
struct LoadEnd {
  std::uint32_t frequency = 0;
  std::optional<std::uint8_t> modeCode;  // nothing: a mode byte frgcat cannot name, left alone
  std::optional<std::uint8_t> recall;
};

struct LoadPlan {
  std::vector<LoadStep> opening;       // VFO operation first when the receiver is in memory operation
  std::vector<ChannelSteps> channels;  // in the order they are stored
  std::optional<LoadEnd> end;          // nothing when the receiver's state is not known
  // The steps that leave the receiver as planned once the first `done`
  // channels are stored; nothing when the end is not known.
  std::vector<LoadStep> closing(std::size_t done) const;
};

// A mode frame costs the line five bytes, and with its line end 120 ms of
// quiet after it, so the channels are stored grouped by mode (the groups in the order their modes
// first appear in the file, the group in the mode the VFO ends in last; file
// order within a group) and a mode frame goes only where the mode changes.
// The VFO row of the file, when there is one, is where the VFO ends;
// otherwise the VFO of the block. Without a block (a dry run) nothing is
// known of the receiver: no opening, and no end unless the file has a VFO row.
LoadPlan planLoad(const std::vector<ChannelRow>& rows, const StatusBlock* before);

// The frame a step sends, as a receiver sending lineEnds sends it.
CatFrame stepFrame(const LoadStep& step, LineEnds lineEnds = LineEnds::AsInTheFrameTable);
// "set frequency 7050.00 kHz", "mode 2 (CW wide)", "VFO to channel 3", ...
std::string describeStep(const LoadStep& step);

// What --load-memory --dry-run prints for rows: every frame a load would
// send, in hex, with what it does; the file called shown in its first line.
std::string loadFramesText(const std::vector<ChannelRow>& rows, const std::string& shown);

// Seconds the line needs for the steps at the receiver's line settings
// (receiver/ReceiverLine.h) with the quiet the link keeps after each line end.
double lineSeconds(const std::vector<LoadStep>& steps, LineEnds lineEnds = LineEnds::AsInTheFrameTable);
// The status request and its 292-byte answer.
double statusReadSeconds(LineEnds lineEnds = LineEnds::AsInTheFrameTable);

}  // namespace frgcat
