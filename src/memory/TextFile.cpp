// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace frgcat {

namespace {

// Reads whole files and replaces them through a temporary file that is renamed over the old one,
// so a failure before the rename leaves the old content in place. Failures to read, write or
// rename surface as FileFailure with the path and the system's reason.
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw FileFailure("cannot " + what + " " + path + ": " + std::strerror(error));
}

// "a.csv" gives ".", "/a.csv" gives "/" and "/x/a.csv" gives "/x".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t permissionsFor(const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  // umask can only be read by setting it, so it is put back at once. A mask of 022 gives a new
  // file 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void writeAll(int fd, std::string_view text, const std::string& path) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write", path, errno);
    // write may take only part of the text; the loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The temporary file until it has been renamed: removed when anything fails.
class TemporaryFile {
 public:
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  // mkstemp fills in the X's within name_, which is the name later renamed or removed.
  explicit TemporaryFile(const std::string& path) : name_(folderOf(path) + "/.frgcat-XXXXXX") {
    fd_ = mkstemp(name_.data());
    if (fd_ < 0) fail("write", path, errno);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  int fd() const { return fd_; }
  void closeAndRename(const std::string& path) {
    const int fd = fd_;
    // Cleared before the close, so the destructor does not close the same descriptor again if this
    // fails.
    fd_ = -1;
    if (::close(fd) != 0) fail("write", path, errno);
    if (::rename(name_.c_str(), path.c_str()) != 0) fail("write", path, errno);
    renamed_ = true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

std::string readTextFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("read", path, errno);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      fail("read", path, error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

void replaceTextFile(const std::string& path, std::string_view text) {
  const mode_t permissions = permissionsFor(path);
  TemporaryFile temporary(path);
  writeAll(temporary.fd(), text, path);
  // mkstemp creates the file for its owner alone, so the permissions worked out earlier are set
  // here.
  if (fchmod(temporary.fd(), permissions) != 0) fail("write", path, errno);
  // The content must be on disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (fsync(temporary.fd()) != 0) fail("write", path, errno);
  temporary.closeAndRename(path);
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a folder that cannot be opened or synced does not
  // fail the save.
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
}

}  // namespace frgcat
