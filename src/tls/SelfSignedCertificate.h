// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A self-signed certificate for the station's own names and addresses, so
// that a page in another room can have https (and with it the browser's
// audio) without a certificate authority. Made with OpenSSL's library: an
// EC P-256 key, SHA-256, valid for 825 days, for the server only. The
// listener checks its SHA-256 fingerprint once in the browser.
#include <cstdint>
#include <string>
#include <vector>

namespace frgcat {

struct CertificateFiles {
  std::string certificatePath;  // PEM
  std::string keyPath;          // PEM, mode 0600
  std::string fingerprint;      // SHA-256 of the certificate, "AB:CD:...", as browsers show it
};

struct StationNames {
  std::vector<std::string> names;      // DNS names: the host's, localhost, --web-host's
  std::vector<std::string> addresses;  // IPv4 and IPv6 literals
};

// The certificate and key in folder (web-cert.pem, web-key.pem): reused when
// both are there, the key readable by its owner alone, the certificate still
// valid at nowSeconds and made for every name and address asked; made anew
// otherwise (the folder made 0700 if missing), each file written under a
// temporary name and renamed into place. Raises RunTimeError 52 when a file
// cannot be made or read, 55 when the key is readable by others (nothing is
// changed then: the owner should look).
CertificateFiles selfSignedCertificate(const std::string& folder, const StationNames& station, std::int64_t nowSeconds);

// The host's name and the addresses of its interfaces that are up, with
// localhost, 127.0.0.1 and ::1. Raises nothing: what cannot be read is left
// out.
StationNames thisStation();

}  // namespace frgcat
