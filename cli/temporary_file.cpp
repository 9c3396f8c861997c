#include "cli/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace tamberlo::cli {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// What the handler may touch: a path prepared before the file exists and a
// flag set only while it does. Nothing else is safe in a signal handler.
char gTemporaryPath[PATH_MAX];
volatile sig_atomic_t gTemporaryExists = 0;
struct sigaction gPreviousActions[std::size(kCleanupSignals)];
bool gInstalled[std::size(kCleanupSignals)];

extern "C" void RemoveTemporaryAndResignal(int signo) {
  if (gTemporaryExists != 0) ::unlink(gTemporaryPath);
  // SA_RESETHAND has put the default action back; the signal stays blocked
  // until the handler returns, and then ends the process as usual.
  ::raise(signo);
}

sigset_t CleanupSignalSet() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int signo : kCleanupSignals) ::sigaddset(&set, signo);
  return set;
}

// Holds the cleanup signals back for its lifetime, so the handler never sees
// the path and the flag disagree.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = CleanupSignalSet();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

// A signal the caller chose to ignore (nohup, a shell's trap '' ...) stays ignored.
void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndResignal;
  action.sa_mask = CleanupSignalSet();
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    gInstalled[i] = false;
    if (::sigaction(kCleanupSignals[i], nullptr, &gPreviousActions[i]) != 0) continue;
    if (gPreviousActions[i].sa_handler == SIG_IGN) continue;
    gInstalled[i] = ::sigaction(kCleanupSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    if (gInstalled[i]) ::sigaction(kCleanupSignals[i], &gPreviousActions[i], nullptr);
    gInstalled[i] = false;
  }
}

}  // namespace

TemporaryFile::TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
  if (path_.size() >= sizeof gTemporaryPath) {
    error_ = ENAMETOOLONG;
    return;
  }
  const SignalsHeld held;
  InstallHandlers();
  std::memcpy(gTemporaryPath, path_.c_str(), path_.size() + 1);
  fd_ = ::mkostemp(gTemporaryPath, O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    RestoreHandlers();
    return;
  }
  path_ = gTemporaryPath;
  exists_ = true;
  gTemporaryExists = 1;
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (exists_) Remove();
}

int TemporaryFile::Close() {
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 ? 0 : errno;
}

int TemporaryFile::RenameTo(const std::string& target) {
  const SignalsHeld held;
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  exists_ = false;
  gTemporaryExists = 0;
  RestoreHandlers();
  return 0;
}

void TemporaryFile::Remove() {
  const SignalsHeld held;
  ::unlink(path_.c_str());
  exists_ = false;
  gTemporaryExists = 0;
  RestoreHandlers();
}

}  // namespace tamberlo::cli
