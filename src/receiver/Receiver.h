// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FRG-100 as frgcat drives it: one operation per thing the receiver does,
// each building its frames from the frame table and returning what it read,
// decoded. Nothing here draws or waits for a key, so the operator's dialogues,
// the network front and the memory files all use the same operations.
//
// An operation on an open link uses it and leaves it open (the dialogues open
// the link before their question, as the receiver expects); on a closed link
// it opens it first and closes it after. Every operation raises what the
// link raises (68, 24, 57, 69, and StopRequested); the reads raise 24 when
// the whole answer has not come within its bound and 57 for an answer that
// contradicts itself (the meter's copies differ). Before each request the
// reads throw away what still waits on the line.
#include <cstdint>
#include <optional>
#include <span>

#include "link/CatLink.h"
#include "receiver/CatFrame.h"
#include "receiver/LiveState.h"
#include "receiver/ReceiverData.h"

namespace frgcat {

enum class Direction { Up, Down };

class Receiver {
 public:
  using LineEnds = frgcat::LineEnds;
  explicit Receiver(CatLink& link, LineEnds lineEnds = LineEnds::AsInTheFrameTable);
  LineEnds lineEnds() const { return lineEnds_; }
  // The network front shares the screen's receiver and sends its frames bare.
  void setLineEnds(LineEnds lineEnds) { lineEnds_ = lineEnds; }

  // The link afresh: closed when open, then opened (DTR and RTS raised).
  void reopen();
  void close();
  bool isOpen() const;

  // Frequency in 10 Hz units, as eight BCD digits (frame 0A); 5 above
  // 99 999 999, before any byte.
  void setFrequency(std::uint32_t frequency);
  void stepMegahertz(Direction direction);       // frames 07 and 08
  void fineStep(Direction direction);            // frame 8E
  void recallChannel(std::uint8_t channel);      // frame 02
  void storeVfoToChannel(std::uint8_t channel);  // frame 03
  void vfoOperation();                           // frame 05
  void lockDial();                               // frame 04, P4 1
  void unlockDial();                             // frame 04, P4 0
  void setMode(std::uint8_t setCode);            // frame 0C (and the line end, as the table has it)
  void setMode(ModeSetting setting) { setMode(modeSetCode(setting)); }

  // On an open link, until what has been sent will have left at the line's
  // speed: what follows then reflects what the receiver has had.
  void waitUntilSent();

  // The status request and its 292 bytes, 2 s for each and 5 s for all; the
  // link is reopened first and stays open. The link's read watch, when set,
  // can break the wait off.
  StatusBlock readStatusBlock();
  // 00 00 00 02 10 (no line end) and its 19 bytes, 500 ms for all.
  OperatingData readOperatingData();
  // 00 00 00 00 F7 (no line end) and its 5 bytes, 500 ms for all.
  MeterReading readMeter();

  // What was last read of this receiver, by whoever uses it: the program's
  // one live state. The receiver itself keeps the dial lock there as it sends
  // it or reads it.
  LiveState& live() { return live_; }
  const LiveState& live() const { return live_; }

  // The dial lock as last sent (frame 04) or read (the status block) by
  // anyone using this receiver, if that was at most maxAgeMs ago and no
  // exchange failed since: only the 292-byte block holds it, and a lock set
  // on the receiver's own panel is seen only by the next block read.
  std::optional<bool> knownDialLock(int maxAgeMs) const;

 private:
  void send(const CatFrame& frame);
  // Throws away what waits on the line, sends frame and fills answer from the
  // line; 24 when the answer is not complete within boundMs.
  void request(const CatFrame& frame, std::span<std::uint8_t> answer, int boundMs);

  void learnDialLock(bool locked);

  CatLink& link_;
  LineEnds lineEnds_;
  LiveState live_;
  // A read ended by its bound: the rest of its answer may still be coming.
  bool lateBytesMayCome_ = false;
};

}  // namespace frgcat
