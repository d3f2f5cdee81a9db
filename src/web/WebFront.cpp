// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/WebFront.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/AtScopeEnd.h"
#include "core/ErrorAdvice.h"
#include "core/RunTimeError.h"
#include "memory/ChannelFile.h"
#include "receiver/LinkGuard.h"
#include "receiver/SignalStrength.h"
#include "scan/Scanner.h"

namespace frgcat {

// Joins the web server, the page commands and the receiver's live state in one wait source. Each
// pass, watch gathers descriptors and the longest wait allowed, then serve handles the server, the
// audio, a scan asked for, a status or dial read, and finally a state broadcast if the view
// differs from the last one sent. Message handlers don't read the status or run the scan
// themselves: they leave flags or a stored command that serve picks up later. A scan runs inside
// serve and keeps the pages answered through callbacks.
WebFront::WebFront(Receiver& receiver, LiveState& live, Clock& clock, RigBackend& backend, int followPeriodMs,
                   int freshMs)
    : live_(live),
      receiver_(receiver),
      clock_(clock),
      backend_(backend),
      commands_(backend, &receiver),
      followPeriodMs_(followPeriodMs) {
  // Zero means nobody else follows the dial. The period is then replaced too, so pages are told
  // the 500 ms in use and not 0.
  if (followPeriodMs_ == 0) {
    follower_.emplace(receiver, live, clock, kPagePeriodMs, clock.nowMs(), freshMs);
    followPeriodMs_ = kPagePeriodMs;
  }
}

bool WebFront::open(const WebServerSettings& settings, ServerLog& log, std::string& problem) {
  server_ = WebServer::open(settings, *this, log, problem);
  // The other methods use server_ unchecked, so watch and serve may run only after this returned
  // true.
  return server_ != nullptr;
}

std::vector<std::string> WebFront::welcome(Access access) {
  statusDue_ = true;  // a new page wants the lock and the channel
  std::string hello =
      std::string(R"({"type":"hello","access":")") + (access == Access::Operator ? "operator" : "viewer") + R"("})";
  // The state is built for the new page at once, since serve broadcasts only changes and might
  // have nothing to send.
  std::vector<std::string> messages{hello, stateMessage(view(clock_.nowMs()))};
  if (audio_) messages.push_back(audio_->statusMessage());
  return messages;
}

std::string WebFront::handlePageText(std::string_view message, Access access, std::uint64_t page) {
  const nlohmann::json request = nlohmann::json::parse(message, nullptr, false);
  // Reading "op" as a JSON value lets one of another type, such as a number, compare unequal
  // instead of throwing. Text that does not parse is no object and goes on to handleText for its
  // error.
  if (!request.is_object() || request.value("op", nlohmann::json()) != "listen") return handleText(message, access);
  nlohmann::json reply{{"op", "listen"}};
  if (request.contains("id")) reply["id"] = request["id"];
  const auto on = request.find("on");
  if (on == request.end() || !on->is_boolean()) {
    reply["type"] = "error";
    reply["reason"] = "listen takes \"on\": true or false";
  } else if (!audio_) {
    reply["type"] = "error";
    reply["reason"] = "this station sends no audio (frgcat --audio PCM)";
  } else {
    audio_->listen(page, on->get<bool>());
    reply["type"] = "reply";
    reply["on"] = on->get<bool>();
  }
  return reply.dump();
}

void WebFront::closed(std::uint64_t page) {
  if (audio_) audio_->closed(page);
}

std::string WebFront::handleText(std::string_view message, Access access) {
  std::string reply = commands_.handle(message, access);
  // The flag is only ever raised here, so a read already due is not cancelled by a command that
  // needs none.
  if (commands_.takeStatusWanted()) statusDue_ = true;
  return reply;
}

std::string WebFront::handleBinary(std::string_view, Access) {
  return R"({"type":"error","reason":"binary messages are not understood here"})";
}

void WebFront::serveAudio(std::span<const pollfd> fds, std::int64_t nowMs) {
  audio_->capture().serve(fds, nowMs);
  if (audio_->takeStatusChanged()) server_->broadcast(audio_->statusMessage());
  audio_->pump([this](std::uint64_t page) { return server_->waiting(page); },
               [this](std::uint64_t page, const std::string& message) { server_->sendTo(page, message, true); });
}

PageView WebFront::view(std::int64_t nowMs) const {
  PageView view;
  view.operating = live_.latestOperating();
  view.meter = live_.latestMeter();
  view.locked = backend_.knownDialLock(static_cast<int>(kStatusPeriodMs * 2));
  view.channel = channel_;
  view.followPeriodMs = followPeriodMs_;
  // Silent since 10'000, the view says NoAnswer until 12'000 and Lost from then on. With no start
  // of silence recorded yet it is NoAnswer.
  if (!live_.answering())
    view.answering = silentSinceMs_ && nowMs - *silentSinceMs_ >= kLostAfterMs ? Answering::Lost : Answering::NoAnswer;
  return view;
}

void WebFront::readStatus(std::int64_t nowMs) {
  // Cleared and stamped before the read, so a failed one is not repeated on every pass but waits
  // for the next period or request. The channel then keeps its last value.
  statusDue_ = false;
  statusReadAtMs_ = nowMs;
  try {
    channel_ = backend_.readStatus().currentChannel;
  } catch (const RunTimeError&) {
    // told to the pages as the receiver not answering
  }
}

int WebFront::watch(std::vector<pollfd>& fds, std::int64_t nowMs) {
  // Descriptors of other sources may already be in the list. With 3 there and 2 added by the
  // server, the capture's start at 5 - 3 = 2.
  const std::size_t first = fds.size();
  int wanted = server_->watch(fds, nowMs);
  // A negative wait means no limit, so it is replaced, not compared: -1 and then 40 gives 40, and
  // a later 100 leaves 40.
  const auto sooner = [&wanted](int ms) { wanted = wanted < 0 ? ms : std::min(wanted, ms); };
  // serve is handed this source's own descriptors: the capture's follow the server's.
  audioFdsFrom_ = fds.size() - first;
  if (audio_) {
    const int capture = audio_->capture().watch(fds, nowMs);
    if (capture >= 0) sooner(capture);
  }
  // Without pages neither the status nor the dial sets a wait.
  if (server_->pageCount() == 0) return wanted;
  if (statusDue_) sooner(0);
  if (follower_) {
    // Only the follower's wait is used; its descriptors are dropped, and serve hands it an empty
    // span to match.
    std::vector<pollfd> none;
    sooner(follower_->watch(none, nowMs));
  }
  // A change made by another source in this pass is sent within this bound.
  sooner(100);
  return wanted;
}

std::string WebFront::answerDuringScan(std::string_view message, Access access) {
  const nlohmann::json request = nlohmann::json::parse(message, nullptr, false);
  nlohmann::json reply;
  if (request.is_object() && request.contains("id")) reply["id"] = request["id"];
  if (request.is_object() && request.value("op", "") == "scan-stop" && access == Access::Operator) {
    // Only marks the wish; the scanner learns of it the next time it asks whether to stop.
    stopScan_ = true;
    reply["type"] = "reply";
    reply["op"] = "scan-stop";
  } else {
    reply["type"] = "error";
    reply["reason"] = "a band scan holds the line; stop it first";
  }
  return reply.dump();
}

void WebFront::runScan(const ScanCommand& command) {
  // A stop left from an earlier scan would end this one at once.
  stopScan_ = false;
  // The scan's frames go bare, as the scan forms send them.
  const LineEnds screens = receiver_.lineEnds();
  receiver_.setLineEnds(LineEnds::None);
  const AtScopeEnd restored([this, screens] { receiver_.setLineEnds(screens); });
  const auto busy = [this](std::string_view message, Access access) { return answerDuringScan(message, access); };
  Scanner scanner(receiver_, clock_, command);
  lineHeld_(true);
  const AtScopeEnd released([this] { lineHeld_(false); });
  scanner.onStopAsked([&] {
    // The server goes first because a stop message handled here sets stopScan_, which is returned
    // just below.
    server_->serveWhileBusy(busy);
    serveOthers_();
    return stopScan_;
  });
  scanner.onProgress([&](const ScanProgress& progress) {
    nlohmann::json started{{"type", "scan-start"},
                           {"count", progress.count},
                           {"from", command.from},
                           {"to", command.to},
                           {"step", command.step}};
    // Sent with the first point only, so pages get one start for each scan.
    if (progress.point == 1) server_->broadcast(started.dump());
  });
  scanner.onRow([&](const ScanRow& row) {
    const nlohmann::json point{{"type", "scan-point"},
                               {"frequency", row.frequency},
                               {"khz", formatKilohertz(row.frequency)},
                               {"meter", row.meter},
                               {"db", strengthFromMeter(row.meter)}};
    server_->broadcast(point.dump());
    // Pages are also served after each row, so requests don't wait for the scanner's next question
    // about stopping.
    server_->serveWhileBusy(busy);
    serveOthers_();
  });
  nlohmann::json done{{"type", "scan-done"}};
  try {
    const LinkGuard held(receiver_, LinkHold::AsFound);
    const ScanOutcome outcome = scanner.run();
    static constexpr const char* kResults[] = {"done", "stopped at the level", "stopped", "the dial is locked"};
    // The texts follow the order of the outcome's enum, so a change there must be made here as
    // well.
    done["result"] = kResults[static_cast<int>(outcome.result)];
    done["notPutBack"] = outcome.putBack.notDone;
  } catch (const RunTimeError& error) {
    // A failed run returns no outcome, so the putting back is asked for here and its report sent
    // in the same field.
    const PutBackReport putBack = scanner.putBack();
    done["result"] = "the scan failed: " + errorReport(error);
    done["notPutBack"] = putBack.notDone;
  }
  server_->broadcast(done.dump());
  // serve reads the status right after this, in the same pass, if a page is still open.
  statusDue_ = true;
}

void WebFront::serve(std::span<const pollfd> fds, std::int64_t nowMs) {
  server_->serve(fds, nowMs);
  // The offset comes from the last watch; the clamp keeps subspan within the descriptors handed
  // in.
  if (audio_) serveAudio(fds.subspan(std::min(audioFdsFrom_, fds.size())), nowMs);
  if (const std::optional<ScanCommand> scan = commands_.takeScanWanted()) {
    runScan(*scan);
    // The scan may have taken long, and the old time would falsify the periods measured below.
    nowMs = clock_.nowMs();
  }
  const std::size_t pages = server_->pageCount();
  if (pages > 0) {
    // Status and dial take turns: a pass that reads the status leaves the follower for a later
    // one.
    if (statusDue_ || nowMs - statusReadAtMs_ >= kStatusPeriodMs) readStatus(nowMs);
    else if (follower_) follower_->serve({}, nowMs);
  }
  // The start of a silence is kept until an answer comes; resetting it on each pass would never
  // let Lost be reached.
  if (live_.answering()) silentSinceMs_.reset();
  else if (!silentSinceMs_) silentSinceMs_ = nowMs;
  const PageView now = view(nowMs);
  // shown_ moves only when something is sent, so a change made while no page was open still goes
  // out once one is.
  if (pages > 0 && (!shown_ || !(*shown_ == now))) {
    server_->broadcast(stateMessage(now));
    shown_ = now;
  }
}

}  // namespace frgcat
