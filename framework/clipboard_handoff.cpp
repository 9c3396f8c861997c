#include "framework/clipboard_handoff.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "os/file_descriptor.h"
#include "os/io.h"
#include "os/program_path.h"

extern char** environ;

namespace tamberlo::framework {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kHelperName = "tamberlo-clipboard";
// The helper reads while we write; this long without progress means it hangs.
constexpr std::chrono::milliseconds kWriteStall{5000};
// From the end of the text to the helper owning the clipboard: a few round
// trips to the X server.
constexpr auto kReadyDeadline = std::chrono::seconds(5);
constexpr int kHelperReadyFd = 3;

// Broken pipes must come back as EPIPE instead of killing Tamberlo.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &saved_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction saved_ {};
};

std::filesystem::path HelperPath() {
  const std::string directory = os::ExecutableDirectory();
  if (directory.empty()) return {};
  return std::filesystem::path(directory) / kHelperName;
}

// A pipe whose ends sit above the helper's fds 0 to 3, so that moving them
// into place in the child never overwrites one with another.
bool MakePipe(os::FileDescriptor& read_end, os::FileDescriptor& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  os::FileDescriptor low_read(fds[0]);
  os::FileDescriptor low_write(fds[1]);
  read_end.Reset(fcntl(fds[0], F_DUPFD_CLOEXEC, 10));
  write_end.Reset(fcntl(fds[1], F_DUPFD_CLOEXEC, 10));
  return read_end.get() >= 0 && write_end.get() >= 0;
}

// So that a helper that stops reading shows up as a stall, not a hang.
bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Detached: its own session, no terminal, stdin the text pipe, stdout and
// stderr to /dev/null, fd 3 the ready pipe, and nothing else of ours. The
// size lets it read the text into one buffer.
pid_t SpawnHelper(const std::filesystem::path& helper, int text_fd, int ready_fd,
                  std::size_t size) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, text_fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ready_fd, kHelperReadyFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kHelperReadyFd + 1);

  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string program = helper.string();
  std::string name(kHelperName);
  std::string ready_flag = "--ready-fd";
  std::string ready = std::to_string(kHelperReadyFd);
  std::string size_flag = "--size";
  std::string size_text = std::to_string(size);
  char* argv[] = {name.data(),      ready_flag.data(), ready.data(),
                  size_flag.data(), size_text.data(),  nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// True once the helper reports that it owns the clipboard.
bool WaitForReady(int fd) {
  const auto deadline = Clock::now() + kReadyDeadline;
  for (;;) {
    pollfd pfd{.fd = fd, .events = POLLIN, .revents = 0};
    const int ready = poll(&pfd, 1, RemainingMs(deadline));
    if (ready == 0) return false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && byte == '1';  // 0: it exited without taking the clipboard
  }
}

void EndHelper(pid_t pid) {
  kill(pid, SIGTERM);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool HandOffClipboardText(const std::string& text) {
  // The helper speaks X11; elsewhere there is nobody to hand over to.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  // A program may have taken the clipboard since our event loop last ran;
  // its notice would still be queued, and we must not take the clipboard back.
  QCoreApplication::processEvents();
  if (!QGuiApplication::clipboard()->ownsClipboard()) return false;

  const std::filesystem::path helper = HelperPath();
  if (helper.empty() || access(helper.c_str(), X_OK) != 0) return false;

  os::FileDescriptor text_read, text_write, ready_read, ready_write;
  if (!MakePipe(text_read, text_write) || !MakePipe(ready_read, ready_write)) return false;

  IgnoreSigpipe ignore_sigpipe;
  const pid_t pid = SpawnHelper(helper, text_read.get(), ready_write.get(), text.size());
  if (pid < 0) return false;
  // Only the child holds these now, so its exit shows up as EPIPE and EOF.
  text_read.Reset();
  ready_write.Reset();

  const bool sent =
      SetNonBlocking(text_write.get()) && os::WriteAll(text_write.get(), text, kWriteStall) == 0;
  text_write.Reset();  // end of the text for the helper
  if (sent && WaitForReady(ready_read.get())) return true;
  EndHelper(pid);
  return false;
}

}  // namespace tamberlo::framework
