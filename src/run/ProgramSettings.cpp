// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProgramSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <variant>

#include "control/FollowSetting.h"

namespace frgcat {

namespace {

// Turns the command line and the environment into ProgramSettings. takeFlags goes over the words
// once, filing each flag's text under its Setting index and passing unknown words on in rest.
// given then picks the flag or the environment variable for a setting, and the check functions
// parse the result and store it. They return a message, or an empty string when all is well, and
// readCommandLine stops at the first message.
struct SettingName {
  std::string_view flag;
  const char* variable;
};
// Each enumerator is the index of its row in kSettings and of its slot in the flags array, so a
// new setting goes at the same position in both lists, before kSettingCount.
enum Setting : std::size_t {
  kPort,
  kTrace,
  kFollow,
  kListen,
  kFresh,
  kWeb,
  kWebTokenFile,
  kWebViewerTokenFile,
  kWebCert,
  kWebKey,
  kWebHost,
  kWebTls,
  kAudio,
  kAudioBitrate,
  kSettingCount
};
constexpr std::array<SettingName, kSettingCount> kSettings{{
    {"--port", "FRGCAT_PORT"},
    {"--trace", "FRGCAT_TRACE"},
    {"--follow", "FRGCAT_FOLLOW"},
    {"--listen", "FRGCAT_LISTEN"},
    {"--fresh", "FRGCAT_FRESH"},
    {"--web", "FRGCAT_WEB"},
    {"--web-token-file", "FRGCAT_WEB_TOKEN_FILE"},
    {"--web-viewer-token-file", "FRGCAT_WEB_VIEWER_TOKEN_FILE"},
    {"--web-cert", "FRGCAT_WEB_CERT"},
    {"--web-key", "FRGCAT_WEB_KEY"},
    {"--web-host", "FRGCAT_WEB_HOST"},
    {"--web-tls", "FRGCAT_WEB_TLS"},
    {"--audio", "FRGCAT_AUDIO"},
    {"--audio-bitrate", "FRGCAT_AUDIO_BITRATE"},
}};
// Kept out of the table because it takes no value and has no environment variable.
constexpr std::string_view kServe = "--serve";

// A flag's value when given, else the environment's; empty is unset.
struct Given {
  std::string value;
  bool byFlag = false;
};

std::string takeFlags(std::span<const std::string_view> words,
                      std::array<std::optional<std::string>, kSettingCount>& flags, CommandLine& line) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == kServe) {
      line.settings.serve = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    // Without an equals sign the position is npos and the whole word is the name. Only the first
    // one splits: "--trace=a=b" gives the value "a=b".
    const std::string_view name = word.substr(0, equals);
    const auto setting =
        std::find_if(kSettings.begin(), kSettings.end(), [&](const SettingName& s) { return s.flag == name; });
    if (setting == kSettings.end()) {
      // A flag that is not in the table is no error here; the whole word goes to rest for the
      // caller to judge.
      line.rest.push_back(word);
      continue;
    }
    std::optional<std::string>& value = flags[static_cast<std::size_t>(setting - kSettings.begin())];
    // The optional tells a flag given as "--port=" from one not given, so an empty value still
    // counts as the first of two.
    if (value) return std::string(name) + " given twice";
    if (equals != std::string_view::npos) value = std::string(word.substr(equals + 1));
    else if (i + 1 < words.size()) value = std::string(words[++i]);
    else return std::string(name) + " needs a value";
  }
  return {};
}

Given given(Setting setting, const std::array<std::optional<std::string>, kSettingCount>& flags,
            Environment environment) {
  const SettingName& name = kSettings[setting];
  // A flag wins even when its value is empty: "--web=" switches off an FRGCAT_WEB set in the
  // environment.
  if (const std::optional<std::string>& flag = flags[setting]) return {*flag, true};
  const char* value = environment(name.variable);
  return {value != nullptr ? value : "", false};
}

std::string checkFollow(const Given& follow, ProgramSettings& settings) {
  // An empty value goes through followPeriodMs as well, unlike in checkFresh, which returns early
  // on one.
  const std::optional<int> period = followPeriodMs(follow.value);
  if (period) {
    settings.followPeriodMs = *period;
    return {};
  }
  return std::string(follow.byFlag ? "--follow" : "FRGCAT_FOLLOW") +
         " must be a period in whole milliseconds from 100 to " + std::to_string(kLongestFollowPeriodMs) + ", not \"" +
         follow.value + "\"";
}

std::string checkFresh(const Given& fresh, ProgramSettings& settings) {
  const std::string_view text = fresh.value;
  // Leaves freshMs at 0, which stands for not given, and makes sure the text has a first character
  // to look at below.
  if (text.empty()) return {};
  int value = 0;
  // The whole text has to be used up: "200ms" stops at the m and is refused, as is a number too
  // large for int. "50" and "2000" are the outermost values taken.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits only: from_chars would take a leading minus.
  if (error == std::errc{} && end == text.data() + text.size() && text.front() >= '0' && text.front() <= '9' &&
      value >= kFreshestMs && value <= kStalestMs) {
    settings.freshMs = value;
    return {};
  }
  return std::string(fresh.byFlag ? "--fresh" : "FRGCAT_FRESH") + " must be an age in whole milliseconds from " +
         std::to_string(kFreshestMs) + " to " + std::to_string(kStalestMs) + ", not \"" + fresh.value + "\"";
}

// listen is taken by value because --serve may fill in its address here.
std::string checkListen(Given listen, ProgramSettings& settings) {
  settings.listenName = listen.byFlag ? "--listen" : "FRGCAT_LISTEN";
  if (listen.value.empty() && settings.serve) {
    listen.value = std::string(kServeListenAddress);
    settings.listenName = "--serve";
  }
  if (listen.value.empty()) return {};
  // The second argument names the source as the user wrote it, with a space after the flag or an
  // equals sign after the variable.
  auto parsed = parseListenAddress(listen.value, listen.byFlag ? "--listen " : "FRGCAT_LISTEN=");
  if (const std::string* problem = std::get_if<std::string>(&parsed)) return *problem;
  settings.listen = std::get<ListenAddress>(parsed);
  return {};
}

std::string checkWeb(const std::array<std::optional<std::string>, kSettingCount>& flags, Environment environment,
                     ProgramSettings& settings) {
  const Given web = given(kWeb, flags, environment);
  settings.webName = web.byFlag ? "--web" : "FRGCAT_WEB";
  settings.webTokenFile = given(kWebTokenFile, flags, environment).value;
  settings.webViewerTokenFile = given(kWebViewerTokenFile, flags, environment).value;
  settings.webCert = given(kWebCert, flags, environment).value;
  settings.webKey = given(kWebKey, flags, environment).value;
  const std::string names = given(kWebHost, flags, environment).value;
  // Empty names are skipped: "a,,b," gives a and b. The views point into names, which outlives the
  // loop, and webHosts gets strings of its own.
  for (std::string_view rest = names; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (!name.empty()) settings.webHosts.emplace_back(name);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // True when exactly one of the two is set. It is checked even without --web, as is all that
  // follows up to the bit rate.
  if (settings.webCert.empty() != settings.webKey.empty()) return "--web-cert and --web-key go together";
  const Given tls = given(kWebTls, flags, environment);
  if (!tls.value.empty() && tls.value != "self")
    return "--web-tls takes self (a certificate of the station's own), not \"" + tls.value + "\"";
  settings.webTlsSelf = !tls.value.empty();
  // The pair check above has passed, so looking at webCert alone covers the key too.
  if (settings.webTlsSelf && !settings.webCert.empty()) return "--web-tls self and --web-cert are either, not both";
  settings.audioPcm = given(kAudio, flags, environment).value;
  const Given bitrate = given(kAudioBitrate, flags, environment);
  if (!bitrate.value.empty()) {
    int kbps = 0;
    const auto [end, ec] = std::from_chars(bitrate.value.data(), bitrate.value.data() + bitrate.value.size(), kbps);
    // "6" and "64" pass, "5" and "65" do not. "-8" parses as a number but falls below 6.
    if (ec != std::errc{} || end != bitrate.value.data() + bitrate.value.size() || kbps < 6 || kbps > 64)
      return "--audio-bitrate takes 6 to 64 (kbit/s), not \"" + bitrate.value + "\"";
    settings.audioKbps = kbps;
  }
  // Without an address the self-signed certificate, the audio and the bit rate are refused, while
  // token files, host names and a certificate pair are let through and settings.web stays empty.
  if (web.value.empty()) {
    if (settings.webTlsSelf) return "--web-tls needs --web";
    if (!settings.audioPcm.empty()) return "--audio needs --web: the audio goes to the page";
    if (!bitrate.value.empty()) return "--audio-bitrate needs --audio";
    return {};
  }
  if (!bitrate.value.empty() && settings.audioPcm.empty()) return "--audio-bitrate needs --audio";
  auto parsed = parseListenAddress(web.value, web.byFlag ? "--web " : "FRGCAT_WEB=");
  if (const std::string* problem = std::get_if<std::string>(&parsed)) return *problem;
  settings.web = std::get<ListenAddress>(parsed);
  return {};
}

}  // namespace

CommandLine readCommandLine(std::span<const std::string_view> words, Environment environment) {
  CommandLine line;
  std::array<std::optional<std::string>, kSettingCount> flags;
  // This comes before the checks because it also sets settings.serve, which checkListen reads.
  line.error = takeFlags(words, flags, line);
  if (!line.error.empty()) return line;
  ProgramSettings& settings = line.settings;
  if (const Given port = given(kPort, flags, environment); !port.value.empty()) {
    settings.port = port.value;
    // portName already says FRGCAT_PORT, so only a flag changes it. An empty value leaves both the
    // default device and this name.
    if (port.byFlag) settings.portName = "--port";
  }
  settings.tracePath = given(kTrace, flags, environment).value;
  line.badValue = checkFollow(given(kFollow, flags, environment), settings);
  // Each check runs only while badValue is empty, so the first bad value is the one told and later
  // settings keep their defaults.
  if (line.badValue.empty()) line.badValue = checkListen(given(kListen, flags, environment), settings);
  if (line.badValue.empty()) line.badValue = checkFresh(given(kFresh, flags, environment), settings);
  if (line.badValue.empty()) line.badValue = checkWeb(flags, environment, settings);
  return line;
}

}  // namespace frgcat
