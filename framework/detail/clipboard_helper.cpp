#include "framework/detail/clipboard_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "os/file_descriptor.h"
#include "os/program_path.h"

extern char** environ;

namespace tamberlo::framework::detail {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kHelperName = "tamberlo-clipboard";
// From the start to the helper owning the clipboard: mapping the list and a
// few round trips to the X server.
constexpr auto kReadyDeadline = std::chrono::seconds(5);
constexpr int kHelperListFd = 3;
constexpr int kHelperReadyFd = 4;
// The helper's status when a newer copy kept the clipboard, and when the
// Wayland compositor offers no data-control.
constexpr int kNewerCopyStatus = 3;
constexpr int kNoDataControlStatus = 4;
// A Wayland helper with no transfer under way ends within milliseconds of
// SIGTERM; one still writing to a reader is not waited for any longer.
constexpr auto kIdleEndDeadline = std::chrono::milliseconds(200);
constexpr auto kServerTimeDeadline = std::chrono::seconds(2);

std::filesystem::path HelperPath() {
  const std::string directory = os::ExecutableDirectory();
  if (directory.empty()) return {};
  return std::filesystem::path(directory) / kHelperName;
}

// A descriptor above the helper's 0 to 4, so that moving the descriptors
// into place in the child never overwrites one with another.
int DuplicateHigh(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 10); }

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Detached: its own session, no terminal, standard streams on /dev/null, the
// list on fd 3, the ready pipe on fd 4 and nothing else of ours; in the root
// directory, since it can outlive us by days and must not keep the file
// system we were started from busy.
pid_t Spawn(const std::filesystem::path& helper, int listFd, int readyFd, std::uint32_t serverTime,
            HelperDisplay display) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, listFd, kHelperListFd);
  posix_spawn_file_actions_adddup2(&actions, readyFd, kHelperReadyFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kHelperReadyFd + 1);
  posix_spawn_file_actions_addchdir_np(&actions, "/");

  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const std::string program = helper.string();
  std::string name(kHelperName);
  std::string args[] = {"--list-fd",   std::to_string(kHelperListFd),
                        "--ready-fd",  std::to_string(kHelperReadyFd),
                        "--backend",   display == HelperDisplay::kWayland ? "wayland" : "x11",
                        "--timestamp", std::to_string(serverTime)};
  char* argv[] = {name.data(),    args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                  args[4].data(), args[5].data(), args[6].data(), args[7].data(), nullptr};
  if (serverTime == 0) argv[7] = nullptr;  // as of now
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

enum class Answer { kReady, kExited, kSilent };

// What the helper says on its ready pipe within the deadline.
Answer AwaitAnswer(int fd) {
  const auto deadline = Clock::now() + kReadyDeadline;
  for (;;) {
    pollfd pfd{.fd = fd, .events = POLLIN, .revents = 0};
    const int ready = poll(&pfd, 1, RemainingMs(deadline));
    if (ready == 0) return Answer::kSilent;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Answer::kSilent;
    }
    char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && byte == '1' ? Answer::kReady : Answer::kExited;
  }
}

int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

bool Reaped(pid_t pid) {
  pid_t reaped = -1;
  do {
    reaped = waitpid(pid, nullptr, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  return reaped == pid || (reaped < 0 && errno == ECHILD);
}

// Whether the helper holds a reader's pipe: on Wayland every transfer is a
// pipe the reader handed over, and the helper has no other.
bool WritingToAReader(pid_t pid) {
  std::error_code error;
  const std::filesystem::path fds = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.native().starts_with("pipe:")) return true;
  }
  return false;
}

// Helpers told to end that were still writing to a reader, where no exit
// watch could be set up: reaped at the next call, so that none is left a
// zombie for long.
std::vector<pid_t>& Finishing() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapFinished() { std::erase_if(Finishing(), Reaped); }

// A helper of ours, watched through its pidfd, which becomes readable when
// it ends: it is reaped then, by the event loop, whether it ended on its own
// (another program copied) or finished a paste after we told it to end.
struct ExitWatch {
  pid_t pid = -1;
  os::FileDescriptor pidfd;
  QPointer<QSocketNotifier> notifier;  // the application's child: it goes with it
};

std::vector<ExitWatch>& ExitWatches() {
  static std::vector<ExitWatch> watches;
  return watches;
}

bool Watched(pid_t pid) {
  return std::ranges::any_of(ExitWatches(), [pid](const ExitWatch& w) { return w.pid == pid; });
}

void Unwatch(pid_t pid) {
  std::erase_if(ExitWatches(), [pid](ExitWatch& watch) {
    if (watch.pid != pid) return false;
    if (watch.notifier) {
      watch.notifier->setEnabled(false);
      watch.notifier->deleteLater();  // it may be the one calling us
    }
    return true;
  });
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

}  // namespace

void ClipboardHelper::WatchExit(pid_t pid) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // Through syscall: Debian 12's <sys/pidfd.h> does not declare it extern "C".
  os::FileDescriptor pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (pidfd.get() < 0) return;
  auto* notifier = new QSocketNotifier(pidfd.get(), QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, pid] {
    // Readable: it has ended, so waitpid does not wait.
    Reaped(pid);
    Unwatch(pid);
    if (pid == pid_) {
      pid_ = -1;
      bytes_ = 0;
    }
  });
  ExitWatches().push_back(ExitWatch{pid, std::move(pidfd), notifier});
}

HelperStart ClipboardHelper::Start(int listFd, std::uint32_t serverTime, HelperDisplay display) {
  End();
  const std::filesystem::path helper = HelperPath();
  if (helper.empty() || access(helper.c_str(), X_OK) != 0) return HelperStart::kMissing;
  struct stat list {};
  if (fstat(listFd, &list) != 0) return HelperStart::kFailed;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return HelperStart::kFailed;
  os::FileDescriptor lowRead(fds[0]), lowWrite(fds[1]);
  os::FileDescriptor readyRead(DuplicateHigh(fds[0])), readyWrite(DuplicateHigh(fds[1]));
  os::FileDescriptor highList(DuplicateHigh(listFd));
  if (readyRead.get() < 0 || readyWrite.get() < 0 || highList.get() < 0) {
    return HelperStart::kFailed;
  }
  const pid_t pid = Spawn(helper, highList.get(), readyWrite.get(), serverTime, display);
  if (pid < 0) return HelperStart::kFailed;
  // Only the child holds the write end now, so its exit shows up as EOF.
  lowWrite.Reset();
  readyWrite.Reset();

  switch (AwaitAnswer(readyRead.get())) {
    case Answer::kReady:
      pid_ = pid;
      bytes_ = static_cast<std::size_t>(list.st_size);
      display_ = display;
      WatchExit(pid);
      return HelperStart::kServing;
    case Answer::kExited: {
      const int status = Reap(pid);
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (code == kNewerCopyStatus) return HelperStart::kNewerCopy;
      if (code == kNoDataControlStatus) return HelperStart::kNoDataControl;
      return HelperStart::kFailed;
    }
    case Answer::kSilent:
      // SIGKILL, since a stopped helper would hold SIGTERM until continued.
      kill(pid, SIGKILL);
      Reap(pid);
      return HelperStart::kFailed;
  }
  return HelperStart::kFailed;
}

std::size_t ClipboardHelper::ListBytes() {
  ReapFinished();
  if (pid_ > 0 && Reaped(pid_)) {
    Unwatch(pid_);
    pid_ = -1;
    bytes_ = 0;
  }
  if (pid_ <= 0) return 0;
  // A list still being written stays in memory after End: it is counted as held.
  return display_ == HelperDisplay::kWayland && WritingToAReader(pid_) ? 0 : bytes_;
}

void ClipboardHelper::End() {
  ReapFinished();
  if (pid_ <= 0) return;
  // The helper holds nothing that needs undoing: the display server drops
  // its window and selection with its connection, and the list goes with
  // the last mapping.
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);
  if (display_ == HelperDisplay::kX11) {
    Reap(pid_);
    Unwatch(pid_);
  } else {
    const auto deadline = Clock::now() + kIdleEndDeadline;
    bool gone = Reaped(pid_);
    while (!gone && Clock::now() < deadline) {
      poll(nullptr, 0, 5);
      gone = Reaped(pid_);
    }
    // One still writing is reaped by its exit watch when it has finished.
    if (gone) {
      Unwatch(pid_);
    } else if (!Watched(pid_)) {
      Finishing().push_back(pid_);
    }
  }
  pid_ = -1;
  bytes_ = 0;
}

std::uint32_t X11ServerTime() {
  std::unique_ptr<xcb_connection_t, ConnectionCloser> c(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(c.get())) return 0;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
  if (screen == nullptr) return 0;
  const xcb_window_t window = xcb_generate_id(c.get());
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  // An empty append changes nothing but makes the server send its time back.
  xcb_change_property(c.get(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      0, nullptr);
  xcb_flush(c.get());
  const auto deadline = Clock::now() + kServerTimeDeadline;
  while (Clock::now() < deadline) {
    pollfd pfd{.fd = xcb_get_file_descriptor(c.get()), .events = POLLIN, .revents = 0};
    poll(&pfd, 1, RemainingMs(deadline));
    while (std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{xcb_poll_for_event(c.get())}) {
      if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
      return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    }
    if (xcb_connection_has_error(c.get())) return 0;
  }
  return 0;
}

}  // namespace tamberlo::framework::detail
