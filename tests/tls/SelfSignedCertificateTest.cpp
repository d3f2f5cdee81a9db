// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/RunTimeError.h"
#include "support/TempDir.h"
#include "tls/SelfSignedCertificate.h"

namespace frgcat {
namespace {

// Makes certificates in a throwaway folder and checks what lies on disk with OpenSSL's own calls,
// so a returned fingerprint or path is held against the files themselves. The time is passed in as
// seconds, which lets a test reach expiry without waiting. Repeated calls on the same folder see
// the files the previous call left, so the order of calls within a test matters.
constexpr std::int64_t kNow = 1'767'225'600;  // 2026-01-01

class SelfSignedCertificateTest : public ::testing::Test {
 protected:
  // Declared before dir_, which is initialised from it; the folder goes when the fixture is
  // destroyed.
  testing::TempDir made_{"frgcat-tls"};
  std::string dir_ = made_.path();
};

// Null when the file can't be opened or holds no PEM certificate; otherwise the caller owns the
// result and frees it with X509_free.
X509* readBack(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return nullptr;
  X509* certificate = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  return certificate;
}

// SHA-256 over the certificate's DER, as "AB:CD:...".
std::string derFingerprint(X509* certificate) {
  // Starting from null makes i2d_X509 allocate the buffer itself, hence the OPENSSL_free below.
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  unsigned char digest[32];
  EVP_Digest(der, std::size_t(length), digest, nullptr, EVP_sha256(), nullptr);
  OPENSSL_free(der);
  std::string text;
  char byte[4];
  for (int i = 0; i < 32; ++i) {
    std::snprintf(byte, sizeof byte, "%02X", digest[i]);
    // No colon before the first pair: 32 pairs and 31 colons give 95 characters, the 32 * 3 - 1
    // expected of the fingerprint.
    text += (i == 0 ? "" : ":") + std::string(byte);
  }
  return text;
}

TEST_F(SelfSignedCertificateTest, MadeForTheStationsNamesWithAPrivateKeyAndItsFingerprint) {
  const StationNames station{{"shack", "localhost"}, {"127.0.0.1", "::1", "192.0.2.7"}};
  // Neither level exists in the fresh folder, so the call has to create both.
  const std::string folder = dir_ + "/state/frgcat";
  const CertificateFiles files = selfSignedCertificate(folder, station, kNow);
  EXPECT_EQ(files.keyPath, folder + "/web-key.pem");
  struct stat key {};
  ASSERT_EQ(stat(files.keyPath.c_str(), &key), 0);
  EXPECT_EQ(key.st_mode & 0777, 0600u);
  struct stat made {};
  ASSERT_EQ(stat(folder.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);

  X509* certificate = readBack(files.certificatePath);
  ASSERT_NE(certificate, nullptr);
  EXPECT_EQ(files.fingerprint, derFingerprint(certificate));
  EXPECT_EQ(files.fingerprint.size(), 32u * 3 - 1);
  // The flag rules out a match on the subject's common name, so each name must be among the
  // alternative names.
  for (const char* name : {"shack", "localhost"})
    EXPECT_EQ(X509_check_host(certificate, name, 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr), 1) << name;
  for (const char* address : {"127.0.0.1", "::1", "192.0.2.7"})
    EXPECT_EQ(X509_check_ip_asc(certificate, address, 0), 1) << address;
  // A mismatch gives 0 and an error a negative value; only 1 means a match.
  EXPECT_NE(X509_check_host(certificate, "elsewhere", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_purpose(certificate, X509_PURPOSE_SSL_SERVER, 0), 1);
  // Self-signed: its own key verifies it.
  EVP_PKEY* publicKey = X509_get0_pubkey(certificate);
  // The key is borrowed from the certificate and is not freed separately.
  EXPECT_EQ(X509_verify(certificate, publicKey), 1);
  X509_free(certificate);
}

TEST_F(SelfSignedCertificateTest, KeptAcrossRestartsAndMadeAnewOnlyWhenItNoLongerFits) {
  const StationNames station{{"shack"}, {"127.0.0.1"}};
  const std::string first = selfSignedCertificate(dir_, station, kNow).fingerprint;
  // One day on, the same names and a valid certificate must give the same fingerprint.
  EXPECT_EQ(selfSignedCertificate(dir_, station, kNow + 86400).fingerprint, first) << "reused";
  const std::string renamed = selfSignedCertificate(dir_, {{"loft"}, {"127.0.0.1"}}, kNow).fingerprint;
  EXPECT_NE(renamed, first) << "a name it was not made for";
  const std::string later = selfSignedCertificate(dir_, {{"loft"}, {"127.0.0.1"}}, kNow + 900LL * 86400).fingerprint;
  EXPECT_NE(later, renamed) << "expired";
  // Only the certificate goes; the key stays behind, and the pair must still be made anew.
  std::filesystem::remove(dir_ + "/web-cert.pem");
  EXPECT_NE(selfSignedCertificate(dir_, {{"loft"}, {"127.0.0.1"}}, kNow).fingerprint, later) << "half gone";
}

TEST_F(SelfSignedCertificateTest, AKeyOthersCanReadIsRefusedAndLeftAlone) {
  const StationNames station{{"shack"}, {}};
  const CertificateFiles files = selfSignedCertificate(dir_, station, kNow);
  // Opens the key to group and others; the refusal must leave both this mode and the certificate
  // as they were.
  ASSERT_EQ(chmod(files.keyPath.c_str(), 0644), 0);
  EXPECT_THROW(selfSignedCertificate(dir_, station, kNow), RunTimeError);
  struct stat key {};
  ASSERT_EQ(stat(files.keyPath.c_str(), &key), 0);
  EXPECT_EQ(key.st_mode & 0777, 0644u);
  X509* certificate = readBack(files.certificatePath);
  ASSERT_NE(certificate, nullptr);
  EXPECT_EQ(derFingerprint(certificate), files.fingerprint) << "unchanged";
  X509_free(certificate);
}

TEST(ThisStation, HasLoopbackAndNoLinkLocalAddresses) {
  const StationNames station = thisStation();
  EXPECT_NE(std::find(station.names.begin(), station.names.end(), "localhost"), station.names.end());
  for (const char* a : {"127.0.0.1", "::1"})
    EXPECT_NE(std::find(station.addresses.begin(), station.addresses.end(), a), station.addresses.end()) << a;
  // Compares text, so an address written as fe80::1 would fail here.
  for (const std::string& a : station.addresses) EXPECT_FALSE(a.starts_with("fe80")) << a;
}

}  // namespace
}  // namespace frgcat
