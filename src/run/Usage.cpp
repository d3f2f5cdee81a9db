// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/Usage.h"

#include <string_view>

#include "control/KeyTable.h"
#include "scan/ScanCommand.h"
#include "scan/WatchCommand.h"
#include "schedule/ScheduleCommand.h"

namespace frgcat {

namespace {

// Puts the help text together from two fixed parts and pieces kept beside the code they describe.
// The first part ends with the heading of the menu keys, so the key table's lines follow it
// directly; the second part opens with one more line of that same list and goes on to settings and
// errors. The ranges and defaults here are plain text, such as 100 to 3600000 ms for --follow, and
// do not change with the code that applies them. Adjacent literals are joined as they stand, so a
// line without its \n runs into the next.
constexpr std::string_view kUsage =
    "Usage: frgcat [-h | --help | --version]\n"
    "       frgcat [SETTINGS]\n"
    "       frgcat --serve [SETTINGS]\n"
    "       frgcat [SETTINGS] --save-memory FILE | --list-memory | --load-memory FILE [--dry-run]\n"
    "       frgcat [SETTINGS] --scan FROM TO STEP [OPTIONS] | --scan-memory [OPTIONS]\n"
    "       frgcat --on-air [KHZ] [--at HHMM] [--date YYYY-MM-DD] --schedule FILE\n"
    "       frgcat --plan-memory [PLAN OPTIONS] --schedule FILE\n"
    "       frgcat [SETTINGS] --watch F1,F2,... | --watch-memory --every S --output FILE.csv [WATCH OPTIONS]\n"
    "\n"
    "Full-screen CAT control program for the YAESU FRG-100 receiver, on its\n"
    "serial line at 4800 bit/s, 8 data bits, no parity, 2 stop bits.\n"
    "\n"
    "The memory channels, without a screen (a channel file is CSV with the header\n"
    "channel,frequency_khz,mode,filter,name; see frgcat(1)):\n"
    "  --save-memory FILE  write channels 1-52 and the VFO to FILE (- for stdout)\n"
    "  --list-memory       show the channels as a table, the current one marked\n"
    "  --load-memory FILE  check the whole file (- for stdin), then store each row\n"
    "                      in its channel, put the VFO back and read every channel\n"
    "                      back; Ctrl+C stops between channels\n"
    "  --dry-run           with --load-memory: print the frames, send nothing\n"
    "  Exit status 0 done, 1 receiver or file failure, 2 bad command line.\n"
    "\n"
    "The receiver server, without a screen (see frgcat(1)):\n"
    "  --serve             serve station software over the rigctld protocol on\n"
    "                      127.0.0.1:4532 unless --listen says otherwise, until\n"
    "                      SIGTERM, SIGINT or SIGHUP; one line on stderr an event.\n"
    "                      It opens the port again by itself after an unplug.\n"
    "                      Exit status 0 stopped, 2 bad setting or busy address.\n"
    "\n"
    "Keys of the menu:\n";
// The keys' lines come from the key table, between the two parts.
constexpr std::string_view kUsageAfterKeys =
    "  Ctrl+C in any question ends the program.\n"
    "\n"
    "Settings (a flag, or the environment; the flag wins):\n"
    "  --port DEVICE, FRGCAT_PORT\n"
    "                the serial device (default /dev/ttyS1; a USB adapter is\n"
    "                usually /dev/ttyUSB0)\n"
    "  --trace FILE, FRGCAT_TRACE\n"
    "                a file to append a trace of the link to (off by default);\n"
    "                never waited for: lines it cannot take are dropped, and\n"
    "                said on the way out\n"
    "  --follow MS, FRGCAT_FOLLOW\n"
    "                follow the dial: while the menu waits for a key, read the\n"
    "                receiver every this many ms (100 to 3600000; off by default)\n"
    "                and show its frequency, mode, filter and S-meter in the band\n"
    "  --listen ADDR, FRGCAT_LISTEN\n"
    "                serve other station software over the rigctld protocol:\n"
    "                PORT (on 127.0.0.1), ADDR:PORT or [ADDR6]:PORT (off by\n"
    "                default; no authentication: see the README)\n"
    "  --fresh MS, FRGCAT_FRESH\n"
    "                how old a reading of the operating data or the S-meter may\n"
    "                be when it serves in place of a read (50 to 2000; network\n"
    "                clients 200 by default, the dial followers read each period)\n"
    "  --web ADDR, FRGCAT_WEB\n"
    "                serve a live page of the receiver, with the screen or --serve:\n"
    "                PORT (on 127.0.0.1), ADDR:PORT or [ADDR6]:PORT (off by\n"
    "                default; a token guards it: see the README)\n"
    "  --web-token-file FILE, FRGCAT_WEB_TOKEN_FILE\n"
    "                where the page's token is kept (default web-token in\n"
    "                $STATE_DIRECTORY, else $XDG_STATE_HOME/frgcat or\n"
    "                ~/.local/state/frgcat)\n"
    "  --web-viewer-token-file FILE, FRGCAT_WEB_VIEWER_TOKEN_FILE\n"
    "                a second token, whose pages look and do not tune (none by\n"
    "                default)\n"
    "  --web-cert FILE, FRGCAT_WEB_CERT\n"
    "  --web-key FILE, FRGCAT_WEB_KEY\n"
    "                serve https and wss with this PEM certificate and key, the\n"
    "                two together (plain http by default)\n"
    "  --web-host NAME[,NAME], FRGCAT_WEB_HOST\n"
    "                names the page answers to besides its address and localhost\n"
    "  --web-tls self, FRGCAT_WEB_TLS\n"
    "                serve https and wss with a self-signed certificate for the\n"
    "                station's names and addresses, made once and kept beside\n"
    "                the token; its SHA-256 fingerprint is on the start line\n"
    "  --audio PCM, FRGCAT_AUDIO\n"
    "                with --web: the receiver's audio to the pages, captured\n"
    "                from this ALSA device (default, hw:1,0, plughw:CARD=X,...;\n"
    "                off by default)\n"
    "  --audio-bitrate KBPS, FRGCAT_AUDIO_BITRATE\n"
    "                its Opus bit rate, 6 to 64 kbit/s (24 by default)\n"
    "\n"
    "Error numbers shown in the status band (acknowledge with ENTER to retry):\n"
    "   5  Illegal function call  a channel outside 0 to 255\n"
    "   6  Overflow               a channel far outside 0 to 255\n"
    "  24  Device timeout         DSR or CTS stayed down, or the receiver did not\n"
    "                             answer: check power, cable, interface, FRGCAT_PORT\n"
    "  57  Device I/O error       line error, or the adapter was unplugged\n"
    "  68  Device unavailable     FRGCAT_PORT missing, not a serial port, no\n"
    "                             permission (dialout group), or in use\n"
    "  69  Communication-buffer overflow  more than 512 bytes arrived unread\n"
    "Set FRGCAT_TRACE to see the detail of an error.\n";

}  // namespace

// The result is built afresh at each call, in this order: the forms and memory help, the server,
// then the scan, watch and schedule texts, the menu keys, and last the settings and error numbers.
// A new form with a usage text of its own belongs in the insertion below, while a new key needs a
// change in the key table alone.
std::string usageText() {
  // A copy, since the constant cannot be changed. It holds only the first part while the insertion
  // is made, so the search cannot land in the key lines or the second part.
  std::string text(kUsage);
  // The heading is found by its words, so they must stay the same here and in kUsage, and must not
  // turn up earlier in it: find takes the first match. With no match it gives npos, and insert
  // throws std::out_of_range. The three texts go in front of the heading with nothing added
  // between them, so each has to bring its own line ends and blank lines.
  text.insert(text.find("Keys of the menu:"),
              std::string(kScanUsage) + std::string(kWatchUsage) + std::string(kScheduleUsage));
  // Nothing is added at the joins either: the key lines must end with a line end, or the Ctrl+C
  // line that opens the second part would run on from the last key.
  return text + keyHelpLines() + std::string(kUsageAfterKeys);
}

}  // namespace frgcat
