// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/RigctlService.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/RunTimeError.h"
#include "net/FilterChoice.h"
#include "net/RigDescription.h"
#include "receiver/SignalStrength.h"

namespace frgcat {

namespace {

using Id = RigctlId;

RigctlOutcome ok(std::vector<std::string> values = {}) { return {rprt::Ok, std::move(values)}; }
RigctlOutcome refused(int code) { return {code, {}}; }

// The protocol's mode names are the receiver's own: "LSB", "USB", "CW", "AM", "FM".
std::string nameOf(Mode mode) { return std::string(modeName(mode)); }

// The names of the receiver's one VFO register. Selecting it changes nothing:
// clients select VFO A around their reads when they connect, which must not
// take the receiver out of memory operation. "VFO" and "MEM" choose VFO or
// memory operation.
bool isMainVfo(std::string_view name) { return name == "VFOA" || name == "Main" || name == "currVFO"; }
bool isOtherVfo(std::string_view name) {
  return name == "VFOB" || name == "VFOC" || name == "Sub" || name == "SubA" || name == "SubB" || name == "MainA" ||
         name == "MainB" || name == "TX" || name == "RX";
}

std::optional<long> wholeNumber(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

int rprtFor(const RunTimeError& error) { return error.number() == err::DeviceTimeout ? rprt::Timeout : rprt::IoError; }

bool isChannel(long channel) { return channel >= 1 && channel <= kChannelCount; }

std::string vfoName(const RigReading& reading) { return reading.memoryOperation ? "MEM" : "VFOA"; }

}  // namespace

RigctlService::RigctlService(RigBackend& backend, const Clock& clock, RigctlHooks hooks, int cacheMaxAgeMs)
    : backend_(backend), cache_(backend, clock, cacheMaxAgeMs), hooks_(std::move(hooks)) {}

RigctlLineResult RigctlService::handleLine(std::string_view line) {
  RigctlLineResult result;
  for (const RigctlRequest& request : parseRigctlLine(line)) {
    if (request.command != nullptr && request.command->id == Id::Quit) {
      result.reply += "RPRT 0\n";
      result.close = true;
      break;
    }
    result.reply += formatRigctlReply(request, execute(request));
  }
  return result;
}

RigctlOutcome RigctlService::execute(const RigctlRequest& request) {
  if (request.command == nullptr || request.missingArgument) return refused(rprt::InvalidParameter);
  try {
    RigctlOutcome outcome = run(request);
    setStatus("");
    return outcome;
  } catch (const RunTimeError& error) {
    cache_.forget();
    setStatus("Network: error " + std::to_string(error.number()) + " " + std::string(error.message()));
    return refused(rprtFor(error));
  }
}

RigctlOutcome RigctlService::run(const RigctlRequest& request) {
  const std::vector<std::string>& args = request.arguments;
  switch (request.command->id) {
    case Id::SetFreq: return setFrequency(args[0]);
    case Id::GetFreq: return ok({std::to_string(std::uint64_t{cache_.reading().frequency} * 10)});
    case Id::SetMode: return setMode(args[0], args[1]);
    case Id::GetMode: return getMode();
    case Id::SetVfo: return setVfo(args[0]);
    case Id::GetVfo: return ok({vfoName(cache_.reading())});
    case Id::GetSplitVfo: return ok({"0", "VFOA"});
    case Id::GetPtt: return ok({"0"});
    case Id::SetFunc: return setFunc(args[0], args[1]);
    case Id::GetFunc:
      if (args[0] != "LOCK") return refused(rprt::InvalidParameter);
      return ok({backend_.readDialLocked() ? "1" : "0"});
    case Id::GetLevel: return getLevel(args[0]);
    case Id::SetMem: return setMem(args[0]);
    case Id::GetMem: return ok({std::to_string(backend_.readCurrentChannel())});
    case Id::VfoOp: return vfoOp(args[0]);
    case Id::ChkVfo: return ok({"0"});
    case Id::DumpState: return ok({std::string(rigDumpState())});
    case Id::DumpCaps: return ok({std::string(rigDumpCaps())});
    case Id::GetPowerstat: return ok({"1"});
    case Id::GetLockMode: return ok({"0"});
    case Id::GetVfoInfo: return vfoInfo(args[0]);
    case Id::GetInfo: return ok({"Yaesu FRG-100"});
    case Id::SetVfoOpt:
    case Id::Unavailable: return refused(rprt::NotAvailable);
    case Id::Quit: break;
  }
  return refused(rprt::InvalidParameter);
}

RigctlOutcome RigctlService::setFrequency(const std::string& text) {
  char* end = nullptr;
  const double hz = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(hz)) return refused(rprt::InvalidParameter);
  const double tens = std::round(hz / 10.0);
  if (tens < kLowestFrequency || tens > kHighestFrequency) return refused(rprt::InvalidParameter);
  backend_.setFrequency(static_cast<std::uint32_t>(tens));
  changed();
  return ok();
}

RigctlOutcome RigctlService::setMode(const std::string& modeText, const std::string& passbandText) {
  const std::optional<Mode> mode = modeFromName(modeText);
  const std::optional<long> passband = wholeNumber(passbandText);
  if (!mode || !passband) return refused(rprt::InvalidParameter);
  const std::optional<ModeSetting> setting = settingForPassband(*mode, *passband);
  if (!setting) return refused(rprt::InvalidParameter);
  backend_.setMode(*setting);
  changed();
  return ok();
}

RigctlOutcome RigctlService::getMode() {
  const RigReading reading = cache_.reading();
  if (!reading.setting) return refused(rprt::Protocol);
  return ok({nameOf(reading.setting->mode), std::to_string(passbandOf(*reading.setting))});
}

RigctlOutcome RigctlService::setVfo(const std::string& name) {
  if (isOtherVfo(name)) return refused(rprt::NotAvailable);
  if (isMainVfo(name)) return ok();
  const bool toMemory = name == "MEM";
  if (!toMemory && name != "VFO") return refused(rprt::InvalidParameter);
  if (cache_.reading().memoryOperation == toMemory) return ok();
  if (toMemory) {
    const int channel = backend_.readCurrentChannel();
    if (!isChannel(channel)) return refused(rprt::NotAvailable);
    backend_.recallChannel(channel);
  } else {
    backend_.vfoOperation();
  }
  changed();
  return ok();
}

RigctlOutcome RigctlService::setFunc(const std::string& name, const std::string& value) {
  if (name != "LOCK" || (value != "0" && value != "1")) return refused(rprt::InvalidParameter);
  backend_.setDialLock(value == "1");
  return ok();
}

RigctlOutcome RigctlService::getLevel(const std::string& name) {
  if (name == "RAWSTR") return ok({std::to_string(backend_.readMeter())});
  if (name == "STRENGTH") return ok({std::to_string(strengthFromMeter(backend_.readMeter()))});
  return refused(rprt::InvalidParameter);
}

RigctlOutcome RigctlService::setMem(const std::string& text) {
  const std::optional<long> channel = wholeNumber(text);
  if (!channel || !isChannel(*channel)) return refused(rprt::InvalidParameter);
  backend_.recallChannel(static_cast<int>(*channel));
  changed();
  return ok();
}

RigctlOutcome RigctlService::vfoOp(const std::string& name) {
  if (name == "FROM_VFO") {
    const int channel = backend_.readCurrentChannel();
    if (!isChannel(channel)) return refused(rprt::NotAvailable);
    backend_.storeVfoToChannel(channel);
    return ok();
  }
  // Memory to VFO and memory clear are not among the receiver's operations frgcat has.
  if (name == "TO_VFO" || name == "MCL" || name == "CPY" || name == "XCHG" || name == "UP" || name == "DOWN" ||
      name == "BAND_UP" || name == "BAND_DOWN" || name == "LEFT" || name == "RIGHT" || name == "TUNE" ||
      name == "TOGGLE")
    return refused(rprt::NotAvailable);
  return refused(rprt::InvalidParameter);
}

RigctlOutcome RigctlService::vfoInfo(const std::string& name) {
  if (!isMainVfo(name) && name != "VFO") return refused(rprt::InvalidParameter);
  const RigReading reading = cache_.reading();
  if (!reading.setting) return refused(rprt::Protocol);
  return ok({std::to_string(std::uint64_t{reading.frequency} * 10), nameOf(reading.setting->mode),
             std::to_string(passbandOf(*reading.setting)), "0", "0"});
}

void RigctlService::changed() {
  const RigReading reading = cache_.refresh();
  if (hooks_.receiverChanged) hooks_.receiverChanged(reading);
}

void RigctlService::setStatus(std::string text) {
  if (text == status_) return;
  status_ = std::move(text);
  if (hooks_.status) hooks_.status(status_);
}

}  // namespace frgcat
