// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PageFront.h"

#include "run/FormReport.h"

#ifdef FRGCAT_WEB
#include <netinet/in.h>
#include <time.h>

#include <cstdlib>

#include "audio/AlsaPcmSource.h"
#include "core/RunTimeError.h"
#include "core/WaitSet.h"
#include "rigctl/ReceiverBackend.h"
#include "tls/SelfSignedCertificate.h"
#include "web/WebFront.h"
#include "web/WebToken.h"
#endif

namespace frgcat {

#ifdef FRGCAT_WEB

namespace {

bool onLoopback(const ListenAddress& address) {
  if (address.address.ss_family == AF_INET6)
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(address.address).sin6_addr);
  const auto& in4 = reinterpret_cast<const sockaddr_in&>(address.address);
  return (ntohl(in4.sin_addr.s_addr) >> 24) == 127;
}

// The address as a page's URL names it: the text up to its port.
std::string hostOf(const ListenAddress& address) { return address.text.substr(0, address.text.rfind(':')); }

std::int64_t wallUs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The seconds are widened before the multiplication, so the product is worked out in 64 bits. 2
  // s and 500,000 ns give 2,000,500.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The folder a path is in ("." for a bare name).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/token" has its slash at 0, where substr would give an empty string, so the root is named
  // outright. "state/token" gives "state".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A source's work that is ready now, without waiting.
void serveAtOnce(WaitSource& source, const Clock& clock) {
  WaitSet waits;
  waits.add(source);
  serveReadyNow(waits, clock);
}

class OpenPageFront final : public PageFront {
 public:
  // The rigctld front's backend is used when there is one. Otherwise own_ is made here, and it has
  // to exist before front_ is handed *own_.
  OpenPageFront(StationLine& line, RigBackend* backend, ServerLog& log, int followPeriodMs, int freshMs)
      : clock_(line.clock),
        own_(backend == nullptr ? std::make_unique<ReceiverBackend>(line.receiver, line.clock, log) : nullptr),
        front_(line.receiver, line.live, line.clock, backend != nullptr ? *backend : *own_, followPeriodMs, freshMs) {}

  // settings.web must hold an address: it is dereferenced without a check, and checkWeb leaves it
  // empty when no --web was given.
  bool open(const ProgramSettings& settings, ServerLog& log, std::string& problem) {
    std::string tokenPath = settings.webTokenFile;
    if (tokenPath.empty())
      tokenPath = defaultTokenPath([](const char* name) -> const char* { return std::getenv(name); });
    if (tokenPath.empty()) {
      problem = "no place for the token: set HOME, XDG_STATE_HOME or --web-token-file";
      return false;
    }
    WebServerSettings web;
    web.address = *settings.web;
    web.operatorToken = loadOrMakeToken(tokenPath, problem);
    // An empty token is how loadOrMakeToken reports failure; it was handed problem for the reason.
    if (web.operatorToken.empty()) return false;
    if (!settings.webViewerTokenFile.empty()) {
      web.viewerToken = loadOrMakeToken(settings.webViewerTokenFile, problem);
      if (web.viewerToken.empty()) return false;
      // The tokens are compared, not the paths, so one file named twice and two files with the
      // same content are both refused.
      if (web.viewerToken == web.operatorToken) {
        problem = "the viewer's token file holds the operator's token";
        return false;
      }
    }
    web.hosts = settings.webHosts;
    web.certPath = settings.webCert;
    web.keyPath = settings.webKey;
    // On success this fills certPath and keyPath, so from here on a certificate of the station's
    // own and one named by the user are treated alike.
    if (settings.webTlsSelf && !makeCertificate(folderOf(tokenPath), settings, web, problem)) return false;
    if (!settings.audioPcm.empty()) {
      pcm_ = std::make_unique<AlsaPcmSource>(settings.audioPcm);
      front_.attachAudio(std::make_unique<PageAudio>(*pcm_, settings.audioKbps, wallUs));
    }
    if (!front_.open(web, log, problem)) return false;
    const bool tls = !web.certPath.empty();
    // The port is asked of the server, so this has to come after front_.open. The query carries
    // the operator's token, never the viewer's.
    address_ = std::string(tls ? "https://" : "http://") + hostOf(*settings.web) + ":" +
               std::to_string(front_.server().port()) + "/?token=" + web.operatorToken;
    if (!tls && !onLoopback(*settings.web))
      warning_ = "the page is served off loopback without TLS (--web-cert, --web-key): its token travels in the clear";
    return true;
  }

  WaitSource& source() override { return front_; }
  void shareLineWith(NetworkFront& network) override {
    // Both callbacks keep a reference to network, which must therefore live as long as front_ may
    // call them.
    front_.onLineHeld([&network](bool held) { network.service().holdLine(held); });
    front_.whileLineHeld([this, &network] { serveAtOnce(network.clients(), clock_); });
  }
  const std::string& pageAddress() const override { return address_; }
  const std::string& warning() const override { return warning_; }
  const std::string& fingerprint() const override { return fingerprint_; }

 private:
  // --web-tls self: the station's own certificate, beside the token.
  bool makeCertificate(const std::string& folder, const ProgramSettings& settings, WebServerSettings& web,
                       std::string& problem) {
    StationNames station = thisStation();
    // The --web-host names go into the certificate too, beside those thisStation gives.
    for (const std::string& name : settings.webHosts) station.names.push_back(name);
    try {
      const CertificateFiles files = selfSignedCertificate(folder, station, ::time(nullptr));
      web.certPath = files.certificatePath;
      web.keyPath = files.keyPath;
      fingerprint_ = files.fingerprint;
      return true;
    } catch (const RunTimeError& e) {
      problem = e.detail();
      return false;
    }
  }

  std::unique_ptr<PcmSource> pcm_;  // before the front, whose audio reads it
  const Clock& clock_;
  // Null when a backend was handed in. It stands before front_ because members are destroyed in
  // reverse order, so the front goes before the backend it uses.
  std::unique_ptr<ReceiverBackend> own_;
  WebFront front_;
  std::string address_;
  std::string warning_;
  std::string fingerprint_;
};

}  // namespace

std::unique_ptr<PageFront> PageFront::open(StationLine& line, RigBackend* backend, const ProgramSettings& settings,
                                           ServerLog& log, std::string& problem) {
  auto front = std::make_unique<OpenPageFront>(line, backend, log, settings.followPeriodMs, settings.freshMs);
  // Opening is a step apart from construction, so that a failure can come back as text; the
  // half-opened front is destroyed on return.
  if (!front->open(settings, log, problem)) return nullptr;
  return front;
}

#else

std::unique_ptr<PageFront> PageFront::open(StationLine&, RigBackend*, const ProgramSettings&, ServerLog&,
                                           std::string& problem) {
  problem = "this frgcat was built without the page's front (it needs libwebsockets, libuv and nlohmann-json)";
  return nullptr;
}

#endif

// Gives one to three lines, each with its own line end, so the caller can write the text as it is.
std::string pageAddressLines(const PageFront& front) {
  std::string lines = reportLine("page at " + front.pageAddress()) + "\n";
  if (!front.fingerprint().empty())
    lines += reportLine("the page's certificate is the station's own, SHA-256 " + front.fingerprint()) + "\n";
  if (!front.warning().empty()) lines += reportLine("warning: " + front.warning()) + "\n";
  return lines;
}

std::string cannotServePageLine(const ProgramSettings& settings, const std::string& problem) {
  return reportLine(settings.webName + ": cannot serve the page on " + settings.web->text + ": " + problem) + "\n";
}

}  // namespace frgcat
