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

namespace frgcat {

namespace {

using Json = nlohmann::json;

// A request that cannot be carried out, with the reason the page shows.
struct Refusal {
  std::string reason;
};

constexpr std::uint32_t kFineStep = 1;             // 10 Hz, the screen's fine step
constexpr std::uint32_t kMegahertzStep = 100'000;  // 1 MHz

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
  const auto channel = value.get<std::int64_t>();
  if (channel < 1 || channel > kChannelCount)
    throw Refusal{"there is no channel " + std::to_string(channel) + "; the channels are 1 to 52"};
  return static_cast<int>(channel);
}

void readBack(bool happened) {
  if (!happened) throw Refusal{"the receiver ignored it"};
}

}  // namespace

std::string PageCommands::handle(std::string_view message, Access access) {
  Json reply;
  Json request;
  try {
    if (message.size() > kMaxPageMessageBytes) throw Refusal{"the message is too long"};
    request = Json::parse(message, nullptr, false);
    if (request.is_discarded() || !request.is_object()) throw Refusal{"the message is not a JSON object"};
    if (const auto id = request.find("id"); id != request.end()) reply["id"] = *id;
    const std::string op = textField(request, "op");
    reply["op"] = op;
    const auto operate = [&](std::function<void()> work) {
      if (access != Access::Operator) throw Refusal{"this page may look but not tune: its token is the viewer's"};
      work();
    };
    if (op == "tune") {
      std::string typed = textField(request, "khz");
      typed.erase(0, typed.find_first_not_of(' '));
      typed.erase(typed.find_last_not_of(' ') + 1);
      const std::optional<std::uint32_t> frequency = typed.empty() ? std::nullopt : parseKilohertz(typed);
      if (!frequency) throw Refusal{"not a frequency in kHz (such as 14200.00)"};
      if (!isTunable(*frequency)) throw Refusal{"the receiver tunes 50.00 to 30000.00 kHz"};
      operate([&] {
        backend_.setFrequency(*frequency);
        readBack(backend_.readOperating().frequency == *frequency);
      });
    } else if (op == "step") {
      const std::string step = textField(request, "step");
      const std::string dir = textField(request, "dir");
      if ((step != "fine" && step != "mhz") || (dir != "up" && dir != "down"))
        throw Refusal{"a step is \"fine\" or \"mhz\", \"up\" or \"down\""};
      operate([&] {
        const std::uint32_t by = step == "fine" ? kFineStep : kMegahertzStep;
        const std::uint32_t now = backend_.readOperating().frequency;
        const std::uint32_t to =
            std::clamp(dir == "up" ? now + by : (now > by ? now - by : 0U), kLowestFrequency, kHighestFrequency);
        if (to == now) throw Refusal{"the receiver tunes 50.00 to 30000.00 kHz"};
        backend_.setFrequency(to);
        readBack(backend_.readOperating().frequency == to);
      });
    } else if (op == "mode") {
      const std::optional<Mode> mode = modeFromName(textField(request, "mode"));
      const std::string filter = field(request, "filter").is_null() ? "wide" : textField(request, "filter");
      if (!mode) throw Refusal{"the modes are LSB, USB, CW, AM and FM"};
      if (filter != "wide" && filter != "narrow") throw Refusal{"the filter is \"wide\" or \"narrow\""};
      const ModeSetting setting{*mode, filter == "narrow" ? Filter::Narrow : Filter::Wide};
      if (setting.filter == Filter::Narrow && *mode != Mode::Cw && *mode != Mode::Am)
        throw Refusal{"only CW and AM have a narrow filter"};
      operate([&] {
        backend_.setMode(setting);
        const std::optional<ModeSetting> after = backend_.readOperating().setting;
        readBack(!after || *after == setting);
      });
    } else if (op == "lock") {
      const Json& on = field(request, "on");
      if (!on.is_boolean()) throw Refusal{"\"on\" must be true or false"};
      operate([&] {
        backend_.setDialLock(on.get<bool>());
        statusWanted_ = true;
      });
    } else if (op == "vfo" || op == "mem") {
      operate([&] {
        const bool toMemory = op == "mem";
        if (toMemory) {
          const int channel = backend_.readStatus().currentChannel;
          if (channel < 1 || channel > kChannelCount) throw Refusal{"the receiver has no channel to recall"};
          backend_.recallChannel(channel);
        } else {
          backend_.vfoOperation();
        }
        statusWanted_ = true;
        readBack(backend_.readOperating().memoryOperation == toMemory);
      });
    } else if (op == "recall") {
      const int channel = channelField(request);
      operate([&] {
        backend_.recallChannel(channel);
        statusWanted_ = true;
        readBack(backend_.readOperating().memoryOperation);
      });
    } else if (op == "store") {
      const int channel = channelField(request);
      operate([&] {
        backend_.storeVfoToChannel(channel);
        statusWanted_ = true;
      });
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
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace frgcat
