// SPDX-License-Identifier: GPL-3.0-or-later
#include "tls/SelfSignedCertificate.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/RunTimeError.h"

namespace frgcat {

namespace {
// Keeps a certificate and its private key as a pair of PEM files, reused while they fit the
// station and replaced together when they do not. selfSignedCertificate loads the pair and covers
// judges it; on a no, makeCertificate signs a new one in memory before writePem puts either file
// in place. Failures leave as RunTimeError through failFile and failTls, and the Owned pointers
// release the OpenSSL objects on the way out. thisStation gathers the names and addresses in the
// form the rest takes, its first name becoming the certificate's common name.
constexpr long kValidDays = 825;  // the longest a browser takes for a server certificate
constexpr const char* kCertificateName = "web-cert.pem";
constexpr const char* kKeyName = "web-key.pem";

// One overload for each OpenSSL type held in Owned; a further type needs its own free function
// here.
struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

[[noreturn]] void failFile(const std::string& path, const std::string& why) {
  throw RunTimeError(err::kBadFileNameOrNumber, path + ": " + why);
}

[[noreturn]] void failTls(const char* what) {
  throw RunTimeError(err::kBadFileNameOrNumber, std::string("self-signed certificate: ") + what);
}

std::string fingerprintOf(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) failTls("digest");
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // Room for a colon, two digits and the closing zero: bytes 0A and FF become "0A:FF".
    char byte[4];
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : ":%02X", digest[i]);
    text += byte;
  }
  return text;
}

// Null both for a file that does not open and for one that holds no certificate; the caller makes
// a new pair in either case.
Owned<X509> readCertificate(const std::string& path) {
  Owned<BIO> in(BIO_new_file(path.c_str(), "r"));
  if (!in) return nullptr;
  return Owned<X509>(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
}

Owned<EVP_PKEY> readKey(const std::string& path) {
  Owned<BIO> in(BIO_new_file(path.c_str(), "r"));
  if (!in) return nullptr;
  return Owned<EVP_PKEY>(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

bool covers(X509* certificate, EVP_PKEY* key, const StationNames& station, std::int64_t nowSeconds) {
  // Finds a new key beside an old certificate, which is what a run stopped between the two renames
  // leaves behind.
  if (X509_check_private_key(certificate, key) != 1) return false;
  time_t now = static_cast<time_t>(nowSeconds);
  // X509_cmp_time gives 0 for a date it cannot read, so that counts as expired too.
  if (X509_cmp_time(X509_get0_notAfter(certificate), &now) <= 0) return false;
  // The flag leaves the common name out of it: a name must stand among the alternative names.
  for (const std::string& name : station.names)
    if (X509_check_host(certificate, name.c_str(), name.size(), X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr) != 1)
      return false;
  // An address gained since the certificate was made brings a new one, and with it a new
  // fingerprint to check; an address lost does not.
  for (const std::string& address : station.addresses)
    if (X509_check_ip_asc(certificate, address.c_str(), 0) != 1) return false;
  return true;
}

void addExtension(X509* certificate, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is given as both issuer and subject, since it signs itself.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  Owned<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
  // X509_add_ext puts in a copy (-1: at the end), so the extension made here is still ours to
  // free.
  if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) failTls("extension");
}

Owned<X509> makeCertificate(EVP_PKEY* key, const StationNames& station, std::int64_t nowSeconds) {
  Owned<X509> certificate(X509_new());
  if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1) failTls("certificate");
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) failTls("serial number");
  serial[0] &= 0x7F;  // a positive number
  Owned<BIGNUM> number(BN_bin2bn(serial, sizeof serial, nullptr));
  // Written into the certificate's own serial number, so there is no second integer to free.
  if (!number || BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())) == nullptr)
    failTls("serial number");
  // An hour back, for a listener's clock that runs a little slow.
  time_t from = static_cast<time_t>(nowSeconds - 3600);
  if (X509_time_adj_ex(X509_getm_notBefore(certificate.get()), 0, 0, &from) == nullptr ||
      X509_time_adj_ex(X509_getm_notAfter(certificate.get()), kValidDays, 3600, &from) == nullptr)
    failTls("validity");
  X509_NAME* subject = X509_get_subject_name(certificate.get());
  const std::string common = station.names.empty() ? "frgcat" : station.names.front();
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("frgcat"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common.c_str()), -1,
                             -1, 0);
  // Issuer equal to subject is what marks it self-issued. The name is copied, so this must follow
  // both entries.
  X509_set_issuer_name(certificate.get(), subject);
  if (X509_set_pubkey(certificate.get(), key) != 1) failTls("public key");
  std::string alternatives;
  for (const std::string& name : station.names) alternatives += (alternatives.empty() ? "DNS:" : ",DNS:") + name;
  for (const std::string& address : station.addresses)
    alternatives += (alternatives.empty() ? "IP:" : ",IP:") + address;
  if (!alternatives.empty()) addExtension(certificate.get(), NID_subject_alt_name, alternatives);
  addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature");
  addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
  // Comes last because the signature covers all that was set above. The result is the signature's
  // length, so zero or less is a failure.
  if (X509_sign(certificate.get(), key, EVP_sha256()) <= 0) failTls("signature");
  return certificate;
}

// Writes what `write` puts into a BIO to path, mode 0600, through a
// temporary file renamed into place.
template <typename Write>
void writePem(const std::string& path, Write write) {
  // Beside the target, so that the rename stays within one file system and replaces the old file
  // in one step.
  const std::string temporary = path + ".new";
  // A file left by an interrupted run would make O_EXCL fail below; usually there is none, and the
  // result is not looked at.
  unlink(temporary.c_str());
  // The mode is given at creation, so a key is at no moment readable by others. O_EXCL and
  // O_NOFOLLOW refuse a file or link already standing there.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) failFile(temporary, strerror(errno));
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    ::close(fd);
    failFile(temporary, strerror(errno));
  }
  Owned<BIO> out(BIO_new_fp(file, BIO_CLOSE));
  // The flush brings out a write error, such as a full disk, while the old file is still in place.
  const bool written = out && write(out.get()) == 1 && BIO_flush(out.get()) == 1;
  // BIO_CLOSE makes this close the file and its descriptor too, before the rename.
  out.reset();
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    failFile(path, "cannot be written");
  }
}

// Makes each level in turn: "/a/b" gives "/a", then "/a/b". A level that exists is passed over and
// keeps its mode.
void makeFolder(const std::string& folder) {
  std::string path;
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t next = folder.find('/', at + 1);
    path = folder.substr(0, next);
    if (!path.empty() && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) failFile(path, strerror(errno));
    at = next;
  }
}
}  // namespace

CertificateFiles selfSignedCertificate(const std::string& folder, const StationNames& station,
                                       std::int64_t nowSeconds) {
  CertificateFiles files{folder + "/" + kCertificateName, folder + "/" + kKeyName, {}};
  struct stat key {};
  if (stat(files.keyPath.c_str(), &key) == 0) {
    // 077 is every group and other bit: 0640 leaves 040 and is refused, 0600 leaves nothing.
    if ((key.st_mode & 077) != 0)
      throw RunTimeError(err::kFileAlreadyOpen, files.keyPath + ": readable by others; make it 0600 or remove it");
    Owned<X509> certificate = readCertificate(files.certificatePath);
    Owned<EVP_PKEY> existing = readKey(files.keyPath);
    // A missing certificate or an unreadable PEM falls through as an expired one does, and both
    // files are then replaced.
    if (certificate && existing && covers(certificate.get(), existing.get(), station, nowSeconds)) {
      files.fingerprint = fingerprintOf(certificate.get());
      return files;
    }
  }
  makeFolder(folder);
  Owned<EVP_PKEY> fresh(EVP_EC_gen("P-256"));
  if (!fresh) failTls("key");
  // Made and signed before the first write, so an OpenSSL failure leaves the old pair as it was.
  Owned<X509> certificate = makeCertificate(fresh.get(), station, nowSeconds);
  // Written without a cipher or passphrase: the file's mode alone protects the key.
  writePem(files.keyPath, [&fresh](BIO* out) {
    return PEM_write_bio_PrivateKey(out, fresh.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  writePem(files.certificatePath, [&certificate](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); });
  files.fingerprint = fingerprintOf(certificate.get());
  return files;
}

StationNames thisStation() {
  StationNames station{{"localhost"}, {"127.0.0.1", "::1"}};
  // Zeroed and offered one byte short, so the name ends in a zero even if it is cut.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0' && std::string(host) != "localhost")
    station.names.insert(station.names.begin(), host);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return station;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // An interface can be listed without an address.
    if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_UP) == 0) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const int family = a->ifa_addr->sa_family;
    if (family == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    else if (family == AF_INET6)
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof text);
    else continue;
    // A link-local IPv6 address needs its interface in a URL: no browser
    // would ask for it by name.
    if (family == AF_INET6 && std::string(text).starts_with("fe80")) continue;
    if (std::find(station.addresses.begin(), station.addresses.end(), text) == station.addresses.end())
      station.addresses.emplace_back(text);
  }
  freeifaddrs(list);
  return station;
}

}  // namespace frgcat
