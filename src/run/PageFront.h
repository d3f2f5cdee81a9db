// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's front (--web) from the settings, on the program's one receiver:
// its tokens read or made, its socket bound before a screen or a port, and
// the page's address, with the token in its query, told once on stderr.
#include <memory>
#include <string>

#include "core/WaitSource.h"
#include "net/ServerLog.h"
#include "run/NetworkFront.h"
#include "run/ProgramSettings.h"
#include "run/StationLine.h"
#include "station/RigBackend.h"

namespace frgcat {

class PageFront {
 public:
  virtual ~PageFront() = default;
  // backend: the rigctld front's when there is one, so both share it; else
  // nullptr and the front makes its own. Nothing, and the reason in
  // problem, when the tokens or the address cannot be had.
  static std::unique_ptr<PageFront> open(StationLine& line, RigBackend* backend, const ProgramSettings& settings,
                                         ServerLog& log, std::string& problem);
  virtual WaitSource& source() = 0;
  // While a page's band scan holds the line, the rigctld clients are still
  // served, without the line: what needs it gets RPRT -9.
  virtual void shareLineWith(NetworkFront& network) = 0;
  // "http://127.0.0.1:8073/?token=...".
  virtual const std::string& pageAddress() const = 0;
  // Said with the address where the token would travel in the clear.
  virtual const std::string& warning() const = 0;
  // With --web-tls self: the certificate's SHA-256 fingerprint, for the
  // listener to check once in the browser; else empty.
  virtual const std::string& fingerprint() const = 0;
};

// The start's lines for stderr: the page's address, and the warning if any.
// Never for the trace or the log: the address holds the token.
std::string pageAddressLines(const PageFront& front);
// The line for a page's front that cannot be opened.
std::string cannotServePageLine(const ProgramSettings& settings, const std::string& problem);

}  // namespace frgcat
