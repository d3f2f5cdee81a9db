// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings every form of the program shares (the screen, the server, the
// memory forms), from the command line's flags and the environment; a flag
// wins over its environment setting, and an empty value stands for the
// setting's default:
//   --port DEVICE   FRGCAT_PORT    the serial device (default /dev/ttyS1)
//   --trace FILE    FRGCAT_TRACE   a trace of the link (off)
//   --follow MS     FRGCAT_FOLLOW  following the dial (off; 100 to 3600000 ms)
//   --listen ADDR   FRGCAT_LISTEN  the network front (off; --serve: 127.0.0.1:4532)
//   --fresh MS      FRGCAT_FRESH   how old a reading may be that serves in place
//                                  of a read (network 200 ms, screen a read a round;
//                                  50 to 2000 ms)
//   --serve                        the network front alone, without a screen
//   --web ADDR      FRGCAT_WEB     the page's front (off; ADDR as for --listen)
//   --web-token-file FILE, --web-viewer-token-file FILE, --web-cert FILE,
//   --web-key FILE, --web-host NAME[,NAME]: its token files, TLS and names
//   --web-tls self  FRGCAT_WEB_TLS  https with a self-signed certificate of the
//                                  station's own, kept beside the token
//   --audio PCM     FRGCAT_AUDIO   the receiver's audio to the pages, from this
//                                  ALSA capture device (off; with --web only)
//   --audio-bitrate KBPS  FRGCAT_AUDIO_BITRATE  its Opus bit rate (6 to 64, default 24)
// "--flag VALUE" and "--flag=VALUE" both work. Pure but for the environment,
// which is handed in.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/ListenAddress.h"

namespace frgcat {

inline constexpr std::string_view kDefaultPort = "/dev/ttyS1";
inline constexpr std::string_view kServeListenAddress = "127.0.0.1:4532";
inline constexpr int kFreshestMs = 50;
inline constexpr int kStalestMs = 2000;

struct ProgramSettings {
  std::string port{kDefaultPort};
  std::string portName = "FRGCAT_PORT";  // how the port was given, for messages
  std::string tracePath;                 // empty: no trace
  int followPeriodMs = 0;
  int freshMs = 0;  // 0: not given
  std::optional<ListenAddress> listen;
  std::string listenName = "FRGCAT_LISTEN";  // how the address was given, for messages
  bool serve = false;
  std::optional<ListenAddress> web;
  std::string webName = "FRGCAT_WEB";
  std::string webTokenFile;        // empty: the default place
  std::string webViewerTokenFile;  // empty: no viewer token
  std::string webCert;             // with webKey: https and wss
  std::string webKey;
  std::vector<std::string> webHosts;
  bool webTlsSelf = false;  // --web-tls self
  std::string audioPcm;     // empty: no audio
  int audioKbps = 24;
};

struct CommandLine {
  ProgramSettings settings;
  std::vector<std::string_view> rest;  // the words that are no setting, in order
  std::string error;                   // a flag without its value, or one given twice
  std::string badValue;                // a setting whose value is not one (exit 2 once --help had its turn)
};

using Environment = const char* (*)(const char* name);

CommandLine readCommandLine(std::span<const std::string_view> words, Environment environment);

}  // namespace frgcat
