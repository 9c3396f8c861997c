#pragma once

// The temporary file a file is written to before it is renamed over its
// name, and the signal handling that keeps it from being left behind.

#include <signal.h>

#include <string_view>

namespace tamberlo::os {

// A new file ".NAME.XXXXXX" made with O_EXCL in the open folder `folder`
// (which the caller keeps open for the object's lifetime), beside the name
// it will replace, so that the rename stays on one file system. No way out
// leaves it behind: it is removed unless renamed into place, and while it
// exists SIGINT, SIGTERM, SIGHUP and SIGPIPE remove it before the signal ends
// the process as it would have anyway (status 128 + signal). Up to 64 may
// exist at once (a list in numbered files and its rejected lines).
//   TemporaryFile file(folder, "list.txt");   // makes ".list.txt.k3X9aQ"
//   write(file.fd(), ...); file.Close(); file.RenameOver("list.txt");
class TemporaryFile {
 public:
  TemporaryFile(int folder, std::string_view name);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // The open file, or -1 when it could not be made; `error()` says why.
  int fd() const { return fd_; }
  int error() const { return error_; }

  // Closes the file, reporting what close reports (some file systems first
  // report a failed write there): 0 or an errno.
  int Close();
  // Moves the file over `name` in its folder, after which it is no longer
  // removed: 0 or an errno.
  int RenameOver(std::string_view name);

 private:
  void Remove();

  int folder_;
  int slot_ = -1;
  int fd_ = -1;
  int error_ = 0;
};

// Holds SIGINT, SIGTERM, SIGHUP and SIGPIPE back for its lifetime: a signal
// that arrives meanwhile is acted on once it ends. Several renames that must
// happen together are made under one.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;
  ~CleanupSignalsHeld();

 private:
  sigset_t previous_;
};

}  // namespace tamberlo::os
