// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/WebToken.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace frgcat {

namespace {

// Makes, stores, reads back and compares the token that guards the page. loadOrMakeToken() reads
// an existing file and checks it, and only when the file is missing goes to writeNew(), which
// draws a token and stores it. Failures inside come back as an empty string with the reason in
// problem, so an empty result means there is no token.
constexpr std::size_t kTokenBytes = 16;
constexpr std::size_t kTokenDigits = 2 * kTokenBytes;

std::string failure(const std::string& path, const std::string& what) { return "token file " + path + ": " + what; }
std::string systemFailure(const std::string& path, const char* call) {
  return failure(path, std::string(call) + ": " + std::strerror(errno));
}

// Says why, and gives no token.
std::string refuse(std::string& problem, std::string why) {
  problem = std::move(why);
  return {};
}

// Lower case only, as freshToken() writes it; a file with "AB" in it is refused.
bool isToken(std::string_view text) {
  return text.size() == kTokenDigits && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string freshToken(const std::string& path, std::string& problem) {
  std::array<std::uint8_t, kTokenBytes> bytes{};
  std::size_t got = 0;
  // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on until all 16
  // are there.
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(problem, systemFailure(path, "getrandom"));
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const std::uint8_t b : bytes) {
    // High half first: 0x3f becomes "3f".
    token += kDigits[b >> 4];
    token += kDigits[b & 0xF];
  }
  return token;
}

// The folders above the file, made 0700 when missing.
bool makeFolders(const std::string& path) {
  // Starts after a leading slash. For /a/b/web-token it makes /a and then /a/b, but not the last
  // part, which is the file.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string writeNew(const std::string& path, std::string& problem) {
  // Drawn before anything is created, so a failure here leaves no file behind.
  std::string made = freshToken(path, problem);
  if (made.empty()) return {};
  if (!makeFolders(path)) return refuse(problem, systemFailure(path, "mkdir"));
  // O_EXCL makes this fail, and not overwrite, if a file has appeared since loadOrMakeToken()
  // found none.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return refuse(problem, systemFailure(path, "open"));
  const std::string line = made + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool closed = ::close(fd) == 0;
  // A half-written file is removed, or the next start would find it and refuse it.
  if (!written || !closed) {
    ::unlink(path.c_str());
    return refuse(problem, failure(path, "could not be written"));
  }
  return made;
}

}  // namespace

std::string defaultTokenPath(Environment environment) {
  const auto set = [environment](const char* name) -> std::string {
    const char* value = environment(name);
    return value != nullptr ? value : "";
  };
  std::string folder = set("STATE_DIRECTORY");
  // The service's folder may be a list; the first is its own.
  if (const std::size_t colon = folder.find(':'); colon != std::string::npos) folder.resize(colon);
  if (folder.empty() && !set("XDG_STATE_HOME").empty()) folder = set("XDG_STATE_HOME") + "/frgcat";
  if (folder.empty() && !set("HOME").empty()) folder = set("HOME") + "/.local/state/frgcat";
  return folder.empty() ? std::string() : folder + "/web-token";
}

std::string loadOrMakeToken(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) return writeNew(path, problem);
  if (fd < 0) return refuse(problem, systemFailure(path, "open"));
  struct stat about {};
  // Asks about the open descriptor, so the type and mode checked below belong to the very file
  // that is read.
  const bool stated = ::fstat(fd, &about) == 0;
  std::array<char, 128> buffer{};
  const ssize_t n = stated ? ::read(fd, buffer.data(), buffer.size()) : -1;
  ::close(fd);
  if (!stated || n < 0) return refuse(problem, systemFailure(path, "read"));
  if (!S_ISREG(about.st_mode)) return refuse(problem, failure(path, "not a regular file"));
  // The mask covers every group and other bit: 0640 leaves 040 and is refused, 0600 leaves 0.
  if ((about.st_mode & 077) != 0)
    return refuse(problem, failure(path, "others may read or write it; make it mode 0600 (chmod 600)"));
  std::string_view text(buffer.data(), static_cast<std::size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (!isToken(text)) return refuse(problem, failure(path, "does not hold a token of 32 hex digits"));
  return std::string(text);
}

bool sameToken(std::string_view given, std::string_view token) {
  // Unequal lengths set a bit that the ORs below cannot clear. The loop runs over the whole token
  // without an early exit, with zero bytes standing in where given is shorter.
  unsigned difference = given.size() == token.size() ? 0U : 1U;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char g = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned>(static_cast<unsigned char>(g) ^ static_cast<unsigned char>(token[i]));
  }
  return difference == 0;
}

}  // namespace frgcat
