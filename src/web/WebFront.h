// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's front on the program's one receiver and live state: the server,
// the page's commands on the same backend as the rigctld front's, and the
// state every page shows, sent to them all when it changes. While a page is
// open and the program follows the dial for no one else, it follows it
// itself, every kPagePeriodMs; the status block (the lock, the channel) is
// read when a page opens, after a command that changes it, and once every
// kStatusPeriodMs while pages are open. A page's band scan holds the line
// until it ends: its points go to every page as they are measured, and
// meanwhile a page's other requests are refused, its stop heard.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/WaitSource.h"
#include "receiver/DialFollower.h"
#include "receiver/LiveState.h"
#include "receiver/Receiver.h"
#include "station/RigBackend.h"
#include "web/PageAudio.h"
#include "web/PageCommands.h"
#include "web/PageService.h"
#include "web/PageState.h"
#include "web/WebServer.h"

namespace frgcat {

class WebFront final : public PageService, public WaitSource {
 public:
  static constexpr int kPagePeriodMs = 500;
  static constexpr std::int64_t kStatusPeriodMs = 60'000;
  // Without an answer for this long, "no answer" becomes "receiver lost".
  static constexpr std::int64_t kLostAfterMs = 2'000;

  // followPeriodMs: the period the program follows the dial at for others
  // (0: it does not, and the front follows it while pages are open);
  // freshMs: a reading that young spares the front's own read (0: none does).
  WebFront(Receiver& receiver, LiveState& live, Clock& clock, RigBackend& backend, int followPeriodMs, int freshMs = 0);
  // Nothing, and the reason in problem, when the server cannot listen.
  bool open(const WebServerSettings& settings, ServerLog& log, std::string& problem);

  WebServer& server() { return *server_; }
  // While a page's scan holds the line: called with true at its start, then
  // between its points (so other fronts answer their clients meanwhile,
  // without the line), and with false at its end.
  void onLineHeld(std::function<void(bool held)> held) { lineHeld_ = std::move(held); }
  void whileLineHeld(std::function<void()> serveOthers) { serveOthers_ = std::move(serveOthers); }
  // The receiver's audio for the pages (--audio); without it a page that
  // asks to listen is told there is none.
  void attachAudio(std::unique_ptr<PageAudio> audio) { audio_ = std::move(audio); }

  std::vector<std::string> welcome(Access access) override;
  std::string handleText(std::string_view message, Access access) override;
  std::string handleBinary(std::string_view message, Access access) override;
  std::string handlePageText(std::string_view message, Access access, std::uint64_t page) override;
  void closed(std::uint64_t page) override;

  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;

 private:
  PageView view(std::int64_t nowMs) const;
  void runScan(const ScanCommand& command);
  std::string answerDuringScan(std::string_view message, Access access);
  void readStatus(std::int64_t nowMs);
  void serveAudio(std::span<const pollfd> fds, std::int64_t nowMs);

  LiveState& live_;
  Receiver& receiver_;
  Clock& clock_;
  RigBackend& backend_;
  PageCommands commands_;
  int followPeriodMs_;
  std::optional<DialFollower> follower_;
  std::unique_ptr<WebServer> server_;
  std::unique_ptr<PageAudio> audio_;
  std::size_t audioFdsFrom_ = 0;  // where the capture's descriptors start in the wait's
  std::optional<PageView> shown_;
  int channel_ = 0;
  bool statusDue_ = false;
  bool stopScan_ = false;
  std::function<void(bool)> lineHeld_ = [](bool) {};
  std::function<void()> serveOthers_ = [] {};
  std::int64_t statusReadAtMs_ = 0;
  std::optional<std::int64_t> silentSinceMs_;
};

}  // namespace frgcat
