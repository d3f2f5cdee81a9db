// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageCommands.h"

#include <algorithm>
#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/ErrorAdvice.h"
#include "core/RunTimeError.h"
#include "memory/ChannelFile.h"
#include "receiver/LinkGuard.h"
#include "station/ReceiverOperations.h"
#include "web/PageMemory.h"

namespace frgcat {

namespace {

using Json = nlohmann::json;

// A request that cannot be carried out, with the reason the page shows.
struct Refusal {
  // Goes into the reply's "reason" word for word, so it is written for the person at the page.
  std::string reason;
};

constexpr std::uint32_t kFineStep = 1;             // 10 Hz, the screen's fine step
constexpr std::uint32_t kMegahertzStep = 100'000;  // 1 MHz

// A missing field reads as null, so the callers' type checks refuse it with no test of their own.
// The reference points into message or to the static null: message must outlive it.
const Json& field(const Json& message, const char* name) {
  static const Json kMissing;
  const auto found = message.find(name);
  return found == message.end() ? kMissing : *found;
}

std::string textField(const Json& message, const char* name) {
  const Json& value = field(message, name);
  if (!value.is_string()) throw Refusal{std::string("\"") + name + "\" must be a text"};
  return value.get<std::string>();
}

int channelField(const Json& message) {
  const Json& value = field(message, "channel");
  if (!value.is_number_integer()) throw Refusal{"\"channel\" must be a whole number"};
  // Taken as 64 bits and narrowed only after the range check: cast to int first, 4294967297 could
  // pass as channel 1.
  const auto channel = value.get<std::int64_t>();
  if (channel < 1 || channel > kChannelCount)
    throw Refusal{"there is no channel " + std::to_string(channel) + "; the channels are 1 to 52"};
  return static_cast<int>(channel);
}

// What became of an operation, as the page says it.
void said(Outcome outcome) {
  // Returns only for Done; otherwise the throw ends the request, and whatever follows the call is
  // skipped.
  switch (outcome) {
    case Outcome::Done: return;
    case Outcome::Ignored: throw Refusal{"the receiver ignored it"};
    case Outcome::NoChannel: throw Refusal{"the receiver stands on no channel"};
  }
}

// A reading this young serves a step or a recall without a read of its own.
constexpr int kReadingAgeMs = 200;

}  // namespace

// Each branch checks its own fields first and then does its work inside operate, so a malformed
// request sends nothing to the receiver. A Refusal or RunTimeError becomes an error reply that
// keeps the id and op already set; a StopRequested is not caught here and goes on to the caller.
std::string PageCommands::handle(std::string_view message, Access access) {
  Json reply;
  Json request;
  try {
    // Before the parse, so that an overlong message costs no parsing.
    if (message.size() > kMaxPageMessageBytes) throw Refusal{"the message is too long"};
    // The false turns exceptions off: bad text comes back as a discarded value, tested on the next
    // line.
    request = Json::parse(message, nullptr, false);
    if (request.is_discarded() || !request.is_object()) throw Refusal{"the message is not a JSON object"};
    // Copied before the op is looked at, whatever its JSON type, so that a refusal from there on
    // can be matched to its request.
    if (const auto id = request.find("id"); id != request.end()) reply["id"] = *id;
    const std::string op = textField(request, "op");
    reply["op"] = op;
    const auto operate = [&](const std::function<void()>& work) {
      // Stands in front of the work, not the checks: a viewer's malformed request is told what is
      // malformed. "memories" and "upload-check" do not pass through here, so a viewer may use
      // them.
      if (access != Access::Operator) throw Refusal{"this page may look but not tune: its token is the viewer's"};
      work();
    };
    if (op == "tune") {
      std::string typed = textField(request, "khz");
      // Spaces alone end up as an empty text: the first erase takes everything, and the second
      // starts at npos + 1, which is 0.
      typed.erase(0, typed.find_first_not_of(' '));
      typed.erase(typed.find_last_not_of(' ') + 1);
      const std::optional<std::uint32_t> frequency = typed.empty() ? std::nullopt : parseKilohertz(typed);
      if (!frequency) throw Refusal{"not a frequency in kHz (such as 14200.00)"};
      if (!isTunable(*frequency)) throw Refusal{"the receiver tunes 50.00 to 30000.00 kHz"};
      operate([&] { said(tune(backend_, *frequency)); });
    } else if (op == "step") {
      const std::string step = textField(request, "step");
      const std::string dir = textField(request, "dir");
      if ((step != "fine" && step != "mhz") || (dir != "up" && dir != "down"))
        throw Refusal{"a step is \"fine\" or \"mhz\", \"up\" or \"down\""};
      operate([&] {
        const std::uint32_t by = step == "fine" ? kFineStep : kMegahertzStep;
        const std::uint32_t now = currentReading(backend_, kReadingAgeMs).frequency;
        // The frequencies are unsigned: 60'000 (600 kHz) less 1 MHz would wrap round to a huge
        // number and clamp to the top. It is made 0 instead, which clamps to the lowest.
        const std::uint32_t to =
            std::clamp(dir == "up" ? now + by : (now > by ? now - by : 0U), kLowestFrequency, kHighestFrequency);
        // Refused only when already at the edge; a step that the edge cuts short still tunes to
        // it.
        if (to == now) throw Refusal{"the receiver tunes 50.00 to 30000.00 kHz"};
        said(tune(backend_, to));
      });
    } else if (op == "mode") {
      const std::optional<Mode> mode = modeFromName(textField(request, "mode"));
      // A filter left out or null means wide; one of another type is refused.
      const std::string filter = field(request, "filter").is_null() ? "wide" : textField(request, "filter");
      if (!mode) throw Refusal{"the modes are LSB, USB, CW, AM and FM"};
      if (filter != "wide" && filter != "narrow") throw Refusal{"the filter is \"wide\" or \"narrow\""};
      const ModeSetting setting{*mode, filter == "narrow" ? Filter::Narrow : Filter::Wide};
      if (setting.filter == Filter::Narrow && *mode != Mode::Cw && *mode != Mode::Am)
        throw Refusal{"only CW and AM have a narrow filter"};
      operate([&] { said(frgcat::setMode(backend_, setting)); });
    } else if (op == "lock") {
      const Json& on = field(request, "on");
      if (!on.is_boolean()) throw Refusal{"\"on\" must be true or false"};
      operate([&] {
        setDialLock(backend_, on.get<bool>());
        statusWanted_ = true;
      });
    } else if (op == "vfo" || op == "mem") {
      operate([&] {
        // Set before the operation, because said throws when the receiver ignored it and a line
        // after it would not run.
        statusWanted_ = true;
        said(op == "mem" ? selectMemory(backend_) : selectVfo(backend_));
      });
    } else if (op == "recall") {
      const int channel = channelField(request);
      operate([&] {
        statusWanted_ = true;
        said(recall(backend_, channel, kReadingAgeMs));
      });
    } else if (op == "store") {
      const int channel = channelField(request);
      operate([&] {
        // Stores into the channel the page names, where storeVfo would take the one the receiver
        // stands on; with no read-back there is no Outcome to tell.
        backend_.storeVfoToChannel(channel);
        statusWanted_ = true;
      });
    } else if (op == "scan") {
      const Json& dwell = field(request, "dwell");
      if (!dwell.is_number_integer()) throw Refusal{"\"dwell\" must be whole milliseconds"};
      const std::string from = textField(request, "from");
      const std::string to = textField(request, "to");
      const std::string step = textField(request, "step");
      const std::string dwellText = std::to_string(dwell.get<std::int64_t>());
      // Put as command-line words, so that parseScanCommand judges a page's scan by its own rules
      // and its error serves as the reason.
      const std::string_view words[] = {"--scan", from, to, step, "--dwell", dwellText};
      ScanCommand command = parseScanCommand(words);
      if (!command.error.empty()) throw Refusal{command.error};
      // Nothing is scanned here: the command is left in scanWanted_ and the page gets its reply at
      // once.
      operate([&] { scanWanted_ = std::move(command); });
    } else if (op == "scan-stop") {
      throw Refusal{"no band scan is running"};
    } else if (op == "memories" || op == "upload-check" || op == "load") {
      // These three work on the receiver itself, not on backend_, and it may be absent.
      if (receiver_ == nullptr) throw Refusal{"the memories are not served here"};
      if (op == "memories") {
        const StatusBlock block =
            withLink(*receiver_, LinkHold::AsFound, [this] { return receiver_->readStatusBlock(); });
        reply["memories"] = memoryTable(block);
      } else {
        // The whole file is checked before a channel is loaded, and every problem goes into one
        // reason, as in "first; second".
        const CheckedUpload checked = checkUpload(textField(request, "csv"));
        if (!checked.problems.empty()) {
          std::string reasons;
          for (const std::string& problem : checked.problems) reasons += (reasons.empty() ? "" : "; ") + problem;
          throw Refusal{reasons};
        }
        if (op == "upload-check") reply["dryRun"] = checked.dryRun;
        else
          operate([&] {
            reply["result"] =
                withLink(*receiver_, LinkHold::AsFound, [&] { return loadChannels(*receiver_, checked.rows); });
            statusWanted_ = true;
          });
      }
    } else {
      throw Refusal{"no such request: \"" + op + "\""};
    }
    reply["type"] = "reply";
  } catch (const Refusal& refusal) {
    reply["type"] = "error";
    reply["reason"] = refusal.reason;
  } catch (const RunTimeError& error) {
    reply["type"] = "error";
    reply["reason"] =
        error.number() == err::kDeviceTimeout ? std::string("no answer from the receiver") : errorReport(error);
  }
  // A reason may carry bytes that are not UTF-8, such as from a file name in an error; they are
  // replaced, since dump would otherwise throw here, outside the try.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace frgcat
