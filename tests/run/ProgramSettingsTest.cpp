// SPDX-License-Identifier: GPL-3.0-or-later
// The settings from flags and the environment: a flag wins, an empty value is
// the default, each value checked as its environment setting is.
#include <gtest/gtest.h>

#include <map>

#include "run/ProgramSettings.h"

namespace frgcat {
namespace {

// Drives readCommandLine with a list of words and a map in place of the process environment, and
// checks the settings that come back. The result also carries the words it did not take, in rest,
// and two kinds of message: error for a flag misused, badValue for a value or combination refused.
// The map is global because fromEnvironment is handed nothing but a name. Every test goes through
// read(), which replaces the whole map first, so no setting carries over from one call to the
// next.
std::map<std::string, std::string> environment;
// Null means unset, as with getenv; a name set to nothing would give an empty string instead. The
// pointer leads into the map and lasts only until the next read() replaces it.
const char* fromEnvironment(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

// Without a second argument the environment is empty, so the shell that runs the tests cannot
// change a result. The words are views, and their text must live through the call, as the literals
// used here do.
CommandLine read(std::vector<std::string_view> words, std::map<std::string, std::string> env = {}) {
  environment = std::move(env);
  return readCommandLine(words, fromEnvironment);
}

TEST(ProgramSettings, AFlagWinsOverTheEnvironmentAndEmptyIsTheDefault) {
  const CommandLine none = read({});
  EXPECT_EQ(none.settings.port, "/dev/ttyS1");
  EXPECT_EQ(none.settings.tracePath, "");
  EXPECT_EQ(none.settings.followPeriodMs, 0);
  EXPECT_FALSE(none.settings.listen);
  EXPECT_FALSE(none.settings.serve);

  const std::map<std::string, std::string> env{
      {"FRGCAT_PORT", "/dev/ttyUSB0"}, {"FRGCAT_TRACE", "/tmp/t"}, {"FRGCAT_FOLLOW", "500"}, {"FRGCAT_LISTEN", "4533"}};
  const CommandLine fromEnv = read({}, env);
  EXPECT_EQ(fromEnv.settings.port, "/dev/ttyUSB0");
  EXPECT_EQ(fromEnv.settings.tracePath, "/tmp/t");
  EXPECT_EQ(fromEnv.settings.followPeriodMs, 500);
  ASSERT_TRUE(fromEnv.settings.listen);
  EXPECT_EQ(fromEnv.settings.listen->text, "127.0.0.1:4533");

  // All four settings of env are overridden here, in both spellings, "--name value" and
  // "--name=value".
  const CommandLine flags = read(
      {"--port", "/dev/ttyACM0", "--trace=/tmp/u", "--follow", "250", "--listen=[::1]:4534", "--list-memory"}, env);
  EXPECT_EQ(flags.settings.port, "/dev/ttyACM0");
  EXPECT_EQ(flags.settings.tracePath, "/tmp/u");
  EXPECT_EQ(flags.settings.followPeriodMs, 250);
  EXPECT_EQ(flags.settings.listen->text, "[::1]:4534");
  EXPECT_EQ(flags.settings.listenName, "--listen");
  // A word that is no setting is passed on untouched rather than refused.
  EXPECT_EQ(flags.rest, (std::vector<std::string_view>{"--list-memory"}));

  // An empty flag still beats the environment: --port= gives /dev/ttyS1, not the /dev/ttyUSB0 of
  // env. This is how a caller gets back to the default while the variable is set.
  const CommandLine emptied = read({"--port=", "--follow=", "--listen="}, env);
  EXPECT_EQ(emptied.settings.port, "/dev/ttyS1");
  EXPECT_EQ(emptied.settings.followPeriodMs, 0);
  EXPECT_FALSE(emptied.settings.listen);
}

TEST(ProgramSettings, FreshnessIsGivenInWholeMillisecondsOrNotAtAll) {
  // Zero stands for "not given". It cannot be mistaken for an age, since the allowed range starts
  // at 50.
  EXPECT_EQ(read({}).settings.freshMs, 0);
  EXPECT_EQ(read({}, {{"FRGCAT_FRESH", "2000"}}).settings.freshMs, 2000);
  EXPECT_EQ(read({"--fresh", "50"}, {{"FRGCAT_FRESH", "500"}}).settings.freshMs, 50);
  EXPECT_EQ(read({"--fresh="}, {{"FRGCAT_FRESH", "500"}}).settings.freshMs, 0);
  // 49 and 2001 lie one step outside either end. The others hold the rule that the whole word is
  // digits: no sign, no unit, no leading blank.
  for (const char* bad : {"49", "2001", "-100", "200ms", "+200", " 200"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(read({"--fresh", bad}).badValue,
              std::string("--fresh must be an age in whole milliseconds from 50 to 2000, not \"") + bad + "\"");
  }
  EXPECT_EQ(read({}, {{"FRGCAT_FRESH", "soon"}}).badValue,
            "FRGCAT_FRESH must be an age in whole milliseconds from 50 to 2000, not \"soon\"");
}

TEST(ProgramSettings, TheServerListensOnRigctldsPortUnlessToldOtherwise) {
  const CommandLine serve = read({"--serve"});
  EXPECT_TRUE(serve.settings.serve);
  ASSERT_TRUE(serve.settings.listen);
  EXPECT_EQ(serve.settings.listen->text, "127.0.0.1:4532");
  // The default port applies only when neither the flag nor the environment names an address.
  EXPECT_EQ(read({"--serve"}, {{"FRGCAT_LISTEN", "0.0.0.0:4600"}}).settings.listen->text, "0.0.0.0:4600");
  EXPECT_EQ(read({"--listen", "4601", "--serve"}, {{"FRGCAT_LISTEN", "4600"}}).settings.listen->text, "127.0.0.1:4601");
}

TEST(ProgramSettings, BadFlagsAndValuesAreToldByHowTheyWereGiven) {
  struct Case {
    std::vector<std::string_view> words;
    std::map<std::string, std::string> env;
    const char* error;
    const char* badValue;
  };
  // The message opens with the name the value came by, --follow or FRGCAT_FOLLOW. A repeated flag
  // is caught even when the two spellings differ. A period of 50 is refused and 100 accepted, so
  // the lower limit itself is allowed.
  const Case cases[] = {
      {{"--port"}, {}, "--port needs a value", ""},
      {{"--follow", "200", "--follow=300"}, {}, "--follow given twice", ""},
      {{"--follow", "50"}, {}, "", "--follow must be a period in whole milliseconds from 100 to 3600000, not \"50\""},
      {{},
       {{"FRGCAT_FOLLOW", "fast"}},
       "",
       "FRGCAT_FOLLOW must be a period in whole milliseconds from 100 to 3600000, not \"fast\""},
      {{"--follow", "100"}, {{"FRGCAT_FOLLOW", "fast"}}, "", ""},  // the flag wins: the setting is not looked at
      {{"--listen", "localhost:4532"},
       {},
       "",
       "--listen localhost:4532: not a numeric IPv4 address or a bracketed IPv6 address (PORT, ADDR:PORT or "
       "[ADDR6]:PORT, e.g. 4532)"},
      {{},
       {{"FRGCAT_LISTEN", "99999"}},
       "",
       "FRGCAT_LISTEN=99999: not a port from 1 to 65535 (PORT, ADDR:PORT or [ADDR6]:PORT, e.g. 4532)"},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.words, c.env);
    // Both fields are compared in each case, so a message that lands in the wrong one fails too.
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.badValue, c.badValue);
  }
}

TEST(ProgramSettings, ThePagesFrontItsFilesAndNames) {
  EXPECT_FALSE(read({}).settings.web);
  const CommandLine web = read({"--web", "8073", "--web-token-file=/t/tok", "--web-viewer-token-file", "/t/view",
                                "--web-host", "shack.lan,radio", "--web-cert", "/t/c.pem", "--web-key", "/t/k.pem"});
  ASSERT_TRUE(web.settings.web);
  EXPECT_EQ(web.settings.web->text, "127.0.0.1:8073");
  EXPECT_EQ(web.settings.webName, "--web");
  EXPECT_EQ(web.settings.webTokenFile, "/t/tok");
  EXPECT_EQ(web.settings.webViewerTokenFile, "/t/view");
  // The list is split at the commas, one entry a name, in the order given.
  EXPECT_EQ(web.settings.webHosts, (std::vector<std::string>{"shack.lan", "radio"}));
  EXPECT_EQ(web.settings.webCert, "/t/c.pem");
  EXPECT_EQ(web.settings.webKey, "/t/k.pem");
  // Naming a certificate and key does not set this; --web-tls self does, as the next case shows.
  EXPECT_FALSE(web.settings.webTlsSelf);
  EXPECT_EQ(web.settings.audioPcm, "");
  const CommandLine audio =
      read({"--web", "8073", "--web-tls", "self", "--audio", "plughw:CARD=Device,DEV=0", "--audio-bitrate=6"});
  EXPECT_EQ(audio.badValue, "");
  EXPECT_TRUE(audio.settings.webTlsSelf);
  // Unlike the host list, the device name keeps its commas and its equals signs.
  EXPECT_EQ(audio.settings.audioPcm, "plughw:CARD=Device,DEV=0");
  EXPECT_EQ(audio.settings.audioKbps, 6);
  const CommandLine audioEnv =
      read({}, {{"FRGCAT_WEB", "8073"}, {"FRGCAT_AUDIO", "default"}, {"FRGCAT_AUDIO_BITRATE", "64"}});
  EXPECT_EQ(audioEnv.settings.audioPcm, "default");
  // 64 is the highest rate accepted, and the 6 above is the lowest.
  EXPECT_EQ(audioEnv.settings.audioKbps, 64);
  // 24 is the rate when audio is on and none is given.
  EXPECT_EQ(read({"--web", "8073", "--audio", "default"}).settings.audioKbps, 24);
  const CommandLine fromEnv = read({}, {{"FRGCAT_WEB", "[::1]:8074"}});
  ASSERT_TRUE(fromEnv.settings.web);
  EXPECT_EQ(fromEnv.settings.web->text, "[::1]:8074");

  // Here badValue is only the start of the expected message. It must not be left empty, since
  // every message starts with an empty string and the check would then pass on anything. The blank
  // after "--web " keeps a message about a longer flag such as --web-cert from matching.
  const struct {
    std::vector<std::string_view> words;
    std::string badValue;
  } bad[] = {
      {{"--web", "nowhere"}, "--web "},
      {{"--web", "8073", "--web-cert", "/t/c.pem"}, "--web-cert and --web-key go together"},
      {{"--web", "8073", "--web-key", "/t/k.pem"}, "--web-cert and --web-key go together"},
      {{"--web", "8073", "--web-tls", "yes"}, "--web-tls takes self"},
      {{"--web", "8073", "--web-tls", "self", "--web-cert", "/c", "--web-key", "/k"}, "--web-tls self and --web-cert"},
      {{"--web-tls", "self"}, "--web-tls needs --web"},
      {{"--audio", "hw:1,0"}, "--audio needs --web"},
      {{"--web", "8073", "--audio-bitrate", "24"}, "--audio-bitrate needs --audio"},
      {{"--web", "8073", "--audio", "default", "--audio-bitrate", "5"}, "--audio-bitrate takes 6 to 64"},
      {{"--web", "8073", "--audio", "default", "--audio-bitrate", "65"}, "--audio-bitrate takes 6 to 64"},
      {{"--web", "8073", "--audio", "default", "--audio-bitrate", "24k"}, "--audio-bitrate takes 6 to 64"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.badValue);
    EXPECT_TRUE(read(c.words).badValue.starts_with(c.badValue)) << read(c.words).badValue;
  }
}

}  // namespace
}  // namespace frgcat
