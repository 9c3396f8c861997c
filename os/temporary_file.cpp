#include "os/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace tamberlo::os {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// What the handler may touch: names prepared before their files exist and
// flags set only while they do. Nothing else is safe in a signal handler.
struct Slot {
  bool taken = false;
  volatile sig_atomic_t exists = 0;
  int folder = -1;
  char name[NAME_MAX + 1] = {};
};
// A list split into numbered files, and its rejected lines.
constexpr std::size_t kSlots = 64;
Slot gSlots[kSlots];
int gSlotsInUse = 0;
struct sigaction gPreviousActions[std::size(kCleanupSignals)];
bool gInstalled[std::size(kCleanupSignals)];

extern "C" void RemoveTemporariesAndResignal(int signo) {
  for (const Slot& slot : gSlots) {
    if (slot.exists != 0) ::unlinkat(slot.folder, slot.name, 0);
  }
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

// A signal the caller chose to ignore (nohup, a shell's trap '' ...) stays ignored.
void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndResignal;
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

// The handlers are in place while any slot is taken; call with signals held.
int TakeSlot() {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (gSlots[i].taken) continue;
    gSlots[i].taken = true;
    if (gSlotsInUse++ == 0) InstallHandlers();
    return static_cast<int>(i);
  }
  return -1;
}

void ReleaseSlot(int index) {
  Slot& slot = gSlots[index];
  slot.exists = 0;
  slot.folder = -1;
  slot.taken = false;
  if (--gSlotsInUse == 0) RestoreHandlers();
}

// Six letters or digits from the kernel's random bytes, as mkstemp picks them.
void FillRandomSuffix(char* suffix) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No random bytes: the time and the process tell names apart well enough,
    // and O_EXCL makes any clash a retry rather than a mistake.
    const auto seed = static_cast<unsigned long>(::getpid()) * 2654435761UL ^
                      static_cast<unsigned long>(::clock());
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  for (std::size_t i = 0; i < sizeof bytes; ++i) suffix[i] = kAlphabet[bytes[i] % kAlphabet.size()];
}

}  // namespace

CleanupSignalsHeld::CleanupSignalsHeld() {
  const sigset_t set = CleanupSignalSet();
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

TemporaryFile::TemporaryFile(int folder, std::string_view name) : folder_(folder) {
  // Short enough that the dot and the suffix cannot push it past NAME_MAX.
  constexpr std::size_t kMaxNameKept = 200;
  constexpr std::string_view kSuffix = ".XXXXXX";
  const CleanupSignalsHeld held;
  slot_ = TakeSlot();
  if (slot_ < 0) {
    error_ = EMFILE;
    return;
  }
  Slot& slot = gSlots[slot_];
  char* end = slot.name;
  *end++ = '.';
  name = name.substr(0, kMaxNameKept);
  end = std::copy(name.begin(), name.end(), end);
  end = std::copy(kSuffix.begin(), kSuffix.end(), end);
  *end = '\0';
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FillRandomSuffix(end - 6);
    // 0600 until the caller gives it the mode the file is to have.
    fd_ = ::openat(folder, slot.name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    ReleaseSlot(std::exchange(slot_, -1));
    return;
  }
  slot.folder = folder;
  slot.exists = 1;
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (slot_ >= 0) Remove();
}

int TemporaryFile::Close() {
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 ? 0 : errno;
}

int TemporaryFile::RenameOver(std::string_view name) {
  if (slot_ < 0) return EBADF;
  const CleanupSignalsHeld held;
  char target[NAME_MAX + 1];
  if (name.size() >= sizeof target) return ENAMETOOLONG;
  *std::copy(name.begin(), name.end(), target) = '\0';
  if (::renameat(folder_, gSlots[slot_].name, folder_, target) != 0) return errno;
  ReleaseSlot(std::exchange(slot_, -1));
  return 0;
}

void TemporaryFile::Remove() {
  const CleanupSignalsHeld held;
  ::unlinkat(folder_, gSlots[slot_].name, 0);
  ReleaseSlot(std::exchange(slot_, -1));
}

}  // namespace tamberlo::os
