#pragma once

// The temporary file a list is written to before it is renamed over its
// target, and the signal handling that keeps it from being left behind.

#include <string>

namespace tamberlo::cli {

// A file made from `pattern` ("dir/.list.txt.XXXXXX", as mkostemp takes it)
// that no way out leaves behind: it is removed unless renamed into place, and
// while it exists SIGINT, SIGTERM, SIGHUP and SIGPIPE remove it before the
// signal ends the process as it would have anyway (status 128 + signal).
// One at a time per process.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // The open file, or -1 when it could not be made; `error()` says why.
  int fd() const { return fd_; }
  int error() const { return error_; }
  const std::string& path() const { return path_; }

  // Closes the file, reporting what close reports (some file systems first
  // report a failed write there): 0 or an errno.
  int Close();
  // Moves the file to `target`, after which it is no longer removed: 0 or an errno.
  int RenameTo(const std::string& target);

 private:
  void Remove();

  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool exists_ = false;
};

}  // namespace tamberlo::cli
