// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The watch's log: a CSV file appended a row at a time, each row one write
// and then fdatasync, so that a crash or a power cut keeps every row before
// the one being written. Opened again on the same file it goes on under the
// same header (a last row cut short is dropped first), and refuses a file
// with another header.
#include <string>

namespace frgcat {

class WatchLog {
 public:
  WatchLog(std::string path, std::string header);
  ~WatchLog();
  WatchLog(const WatchLog&) = delete;
  WatchLog& operator=(const WatchLog&) = delete;

  // Opens the file (made when missing, 0644 less the umask), writes the
  // header into an empty one, and checks the header of one that has rows.
  // Returns what is wrong, or empty; wrongHeader() then tells a file that is
  // another's from one that cannot be opened.
  std::string open();
  bool wrongHeader() const { return wrongHeader_; }
  // Bytes of a last row cut short that open() dropped.
  std::size_t droppedBytes() const { return dropped_; }
  // One whole line (ending in LF) written and flushed to the disk; returns
  // the system's reason when it fails, or empty.
  std::string append(const std::string& line);
  // The file closed and opened again at its path, as after a rotation.
  std::string reopen();
  const std::string& path() const { return path_; }

 private:
  void closeFile();
  std::string path_;
  std::string header_;
  int fd_ = -1;
  bool wrongHeader_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace frgcat
