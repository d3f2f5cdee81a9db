// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder for one test under TMPDIR (else /tmp), removed with what it
// holds at the end of its scope unless kept. One that other users must enter
// (a program run as another user, say) lies under /tmp instead when TMPDIR
// is closed to them. Raises std::runtime_error when it cannot be made.
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace frgcat::testing {

class TempDir {
 public:
  enum class Reach { Owner, Everyone };

  explicit TempDir(std::string_view prefix = "frgcat", Reach reach = Reach::Owner) {
    std::string under = root();
    if (reach == Reach::Everyone && !othersCanEnter(under)) under = "/tmp";
    std::string pattern = under + "/" + std::string(prefix) + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed in " + under + ": " + std::strerror(errno));
    path_ = pattern;
    if (reach == Reach::Everyone && ::chmod(path_.c_str(), 0755) != 0)
      throw std::runtime_error("chmod failed: " + path_ + ": " + std::strerror(errno));
  }
  ~TempDir() {
    if (kept_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Left in place at the end, for a failure to be read.
  void keep() { kept_ = true; }

  // TMPDIR, else /tmp.
  static std::string root() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
  }

 private:
  // Every folder on the way searchable by others.
  static bool othersCanEnter(const std::string& path) {
    std::size_t at = 0;
    for (;;) {
      at = path.find('/', at + 1);
      const std::string prefix = path.substr(0, at);
      struct stat st {};
      if (::stat(prefix.empty() ? "/" : prefix.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
      if (at == std::string::npos) return true;
    }
  }

  std::string path_;
  bool kept_ = false;
};

}  // namespace frgcat::testing
