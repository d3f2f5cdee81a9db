// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/AtScopeEnd.h"
#include "core/RunTimeError.h"
#include "core/StandardDescriptors.h"

namespace frgcat {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw FileFailure("cannot " + what + " " + path + ": " + std::strerror(error));
}

void throwIfStopped(const std::function<int()>& stopSignal) {
  if (!stopSignal) return;
  if (const int signal = stopSignal(); signal != 0) throw StopRequested{signal};
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "1 MiB", "4 KiB", "100 bytes".
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

mode_t permissionsFor(const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A write the target may hold up (a FIFO whose reader is slow, a terminal
// stopped by flow control) ends on a stop signal; what was written stays.
// Returns 0, or the system's reason the write failed.
int writeAll(int fd, std::string_view text, const std::function<int()>& stopSignal) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      throwIfStopped(stopSignal);
      continue;
    }
    if (n < 0) return errno;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The temporary file until it has been renamed: removed when anything fails.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& target, const std::string& shown)
      : name_(folderOf(target) + "/.frgcat-XXXXXX"), shown_(shown) {
    fd_ = mkstemp(name_.data());
    if (fd_ < 0) fail("write", shown_, errno);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  int fd() const { return fd_; }
  void closeAndRename(const std::string& target) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("write", shown_, errno);
    if (::rename(name_.c_str(), target.c_str()) != 0) fail("write", shown_, errno);
    renamed_ = true;
  }

 private:
  std::string name_;
  std::string shown_;
  int fd_ = -1;
  bool renamed_ = false;
};

// The regular file at target replaced (or made); errors name shown.
void replaceAt(const std::string& target, const std::string& shown, std::string_view text) {
  const mode_t permissions = permissionsFor(target);
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0;
  TemporaryFile temporary(target, shown);
  if (const int error = writeAll(temporary.fd(), text, {}); error != 0) fail("write", shown, error);
  // The old file's owner and group where this user may give them (root;
  // a member of the group for the group alone), before the mode: a change of
  // owner takes the set-id bits away.
  if (replacing && fchown(temporary.fd(), old.st_uid, old.st_gid) != 0 &&
      fchown(temporary.fd(), static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither may be given: the file becomes this user's, as any file it makes.
  }
  if (fchmod(temporary.fd(), permissions) != 0) fail("write", shown, errno);
  if (fsync(temporary.fd()) != 0) fail("write", shown, errno);
  temporary.closeAndRename(target);
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
}

// Where a chain of symbolic links starting at path ends: path itself when it
// is no link, the path a dangling link names when nothing is there.
std::string followLinks(std::string path, const std::string& shown) {
  for (int hops = 0; hops <= kMostLinksFollowed; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) fail("write", shown, errno);
    target.resize(static_cast<std::size_t>(n));
    if (target.empty()) fail("write", shown, ENOENT);
    if (target.front() != '/') {
      // Relative to the folder the link is in.
      std::string folder = folderOf(path);
      if (folder != "/") folder += '/';
      target.insert(0, folder);
    }
    path = std::move(target);
  }
  fail("write", shown, ELOOP);
}

// A socket in the file system takes no open(): the program listening on it
// is connected to, as a stream or, failing that, for datagrams.
int connectTo(const std::string& target, const std::string& shown) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = target;
  int held = -1;  // a path too long for the address is reached through its descriptor
  if (name.size() >= sizeof address.sun_path) {
    held = ::open(target.c_str(), O_PATH | O_CLOEXEC);
    if (held < 0) fail("write", shown, errno);
    name = "/proc/self/fd/" + std::to_string(held);
  }
  const AtScopeEnd closeHeld([held] {
    if (held >= 0) ::close(held);
  });
  name.copy(address.sun_path, sizeof address.sun_path - 1);
  int error = 0;
  for (const int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("write", shown, errno);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    error = errno;
    ::close(fd);
    if (error != EPROTOTYPE) break;
  }
  fail("write", shown, error);
}

// A device, a FIFO or a socket: opened as it is and written once, no rename.
void writeInPlace(const std::string& target, const std::string& shown, std::string_view text,
                  const std::function<int()>& stopSignal, bool socket) {
  int fd = socket ? connectTo(target, shown) : -1;
  while (fd < 0) {
    throwIfStopped(stopSignal);
    // A FIFO waits here for its reader; a stop signal ends the wait.
    fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != EINTR) fail("write", shown, errno);
  }
  int error = 0;
  try {
    error = writeAll(fd, text, stopSignal);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  if (error != 0) fail("write", shown, error);
}

}  // namespace

std::string readTextFile(const std::string& path, const ReadLimits& limits) {
  const bool standard = path == kStandardStream;
  if ((standard || standardDescriptorNamed(path) == STDIN_FILENO) && wasClosedAtStart(STDIN_FILENO))
    throw FileFailure("standard input is closed");
  const std::string shown = standard ? "standard input" : path;
  int fd = STDIN_FILENO;
  if (!standard) {
    // Not blocking: a FIFO with no writer yet must not hold up the open, the
    // poll below waits for it instead.
    fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail("read", shown, errno);
  }
  const auto closed = [&] {
    if (!standard) ::close(fd);
  };
  std::string text;
  char buffer[65536];
  try {
    for (;;) {
      throwIfStopped(limits.stopSignal);
      pollfd ready{fd, POLLIN, 0};
      const int polled = ::poll(&ready, 1, limits.stopSignal ? ReadLimits::kStopLookMs : -1);
      if (polled < 0 && errno != EINTR) fail("read", shown, errno);
      if (polled <= 0) continue;
      // One byte past the bound is enough to know the file is larger.
      const std::size_t beforeBound = limits.maxBytes - text.size();
      const std::size_t room = beforeBound < sizeof buffer ? beforeBound + 1 : sizeof buffer;
      const ssize_t n = ::read(fd, buffer, room);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) fail("read", shown, errno);
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > limits.maxBytes) throw FileTooLarge(shown + ": larger than " + sizeText(limits.maxBytes));
    }
  } catch (...) {
    closed();
    throw;
  }
  closed();
  return text;
}

void writeTextFile(const std::string& path, std::string_view text, const std::function<int()>& stopSignal) {
  // Found closed and given /dev/null: written there, the text would be lost
  // and said to be saved.
  if ((path == kStandardStream || standardDescriptorNamed(path) == STDOUT_FILENO) && wasClosedAtStart(STDOUT_FILENO))
    throw FileFailure("standard output is closed");
  if (path == kStandardStream) {
    std::fflush(stdout);
    if (const int error = writeAll(STDOUT_FILENO, text, stopSignal); error != 0)
      throw FileFailure("standard output: " + std::string(std::strerror(error)));
    return;
  }
  struct stat st {};
  // What the path reaches, through every link, is no file to replace: it is
  // opened through the path itself, as /dev/stdout's link to a pipe
  // (pipe:[N]) names nothing a link can be followed to.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    writeInPlace(path, path, text, stopSignal, S_ISSOCK(st.st_mode));
    return;
  }
  const std::string target = followLinks(path, path);
  if (stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) fail("write", path, errno);
    replaceAt(target, path, text);  // a new file, in a folder that must exist
  } else if (S_ISREG(st.st_mode)) {
    replaceAt(target, path, text);
  } else if (S_ISDIR(st.st_mode)) {
    fail("write", path, EISDIR);
  } else {
    writeInPlace(target, path, text, stopSignal, S_ISSOCK(st.st_mode));
  }
}

void replaceTextFile(const std::string& path, std::string_view text) { replaceAt(path, path, text); }

std::string unwritableReason(const std::string& path) {
  if (path == kStandardStream) return {};
  auto reason = [](int error) { return std::string(std::strerror(error)); };
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return access(path.c_str(), W_OK) == 0 ? std::string() : reason(errno);
  std::string target;
  try {
    target = followLinks(path, path);
  } catch (const FileFailure& failure) {
    return failure.what();
  }
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return reason(EISDIR);
    if (!S_ISREG(st.st_mode)) return access(target.c_str(), W_OK) == 0 ? std::string() : reason(errno);
  } else if (errno != ENOENT) {
    return reason(errno);
  }
  // A regular file is replaced through a new one in its folder.
  const std::string folder = folderOf(target);
  if (stat(folder.c_str(), &st) != 0) return reason(errno);
  if (!S_ISDIR(st.st_mode)) return reason(ENOTDIR);
  return access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : reason(errno);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  std::error_code ignored;
  const std::filesystem::path left = std::filesystem::weakly_canonical(a, ignored);
  const std::filesystem::path right = std::filesystem::weakly_canonical(b, ignored);
  return left.empty() || right.empty() ? a == b : left == right;
}

}  // namespace frgcat
