#include "framework/clipboard_handoff.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/file_descriptor.h"
#include "os/frame.h"
#include "os/io.h"
#include "os/program_path.h"

extern char** environ;

namespace tamberlo::framework {

namespace {

using Clock = std::chrono::steady_clock;

struct ClipboardOwner {
  std::uint32_t window;
  std::uint32_t since;
};

constexpr std::string_view kHelperName = "tamberlo-clipboard";
// The helper reads while we write; this long without progress means it hangs.
constexpr std::chrono::milliseconds kWriteStall{5000};
// From the end of the text to the helper owning the clipboard: a few round
// trips to the X server.
constexpr auto kReadyDeadline = std::chrono::seconds(5);
constexpr int kHelperReadyFd = 3;
// Our own event loop answers the question of when we took the clipboard.
constexpr auto kOwnerQueryDeadline = std::chrono::seconds(2);
constexpr int kOwnerQueryPollMs = 10;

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

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

xcb_atom_t Intern(xcb_connection_t* c, std::string_view name) {
  XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

// The 32-bit value a SelectionNotify left in `property` of `window`.
std::optional<std::uint32_t> ReadCardinal(xcb_connection_t* c, xcb_window_t window,
                                          xcb_atom_t property) {
  XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
    return std::nullopt;
  }
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Waits for the answer to our TIMESTAMP request while our own event loop
// makes it.
std::optional<std::uint32_t> AwaitTimestamp(xcb_connection_t* c, xcb_window_t window,
                                            xcb_atom_t property) {
  const auto deadline = Clock::now() + kOwnerQueryDeadline;
  while (Clock::now() < deadline) {
    QCoreApplication::processEvents();
    pollfd pfd{.fd = xcb_get_file_descriptor(c), .events = POLLIN, .revents = 0};
    poll(&pfd, 1, kOwnerQueryPollMs);
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
      if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
      const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
      if (notify.property == XCB_NONE) return std::nullopt;
      return ReadCardinal(c, window, property);
    }
    if (xcb_connection_has_error(c)) return std::nullopt;
  }
  return std::nullopt;
}

// The window that owns the clipboard for us and the server time at which it
// took it, asked of the X server and of ourselves as any other program would.
std::optional<ClipboardOwner> QueryClipboardOwner() {
  std::unique_ptr<xcb_connection_t, ConnectionCloser> c(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(c.get())) return std::nullopt;
  const xcb_atom_t clipboard = Intern(c.get(), "CLIPBOARD");
  const xcb_atom_t timestamp = Intern(c.get(), "TIMESTAMP");
  const xcb_atom_t property = Intern(c.get(), "_TAMBERLO_OWNER_TIME");
  XcbPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), clipboard), nullptr));
  if (!owner || owner->owner == XCB_NONE) return std::nullopt;

  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
  const xcb_window_t window = xcb_generate_id(c.get());
  xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_convert_selection(c.get(), window, clipboard, timestamp, property, XCB_CURRENT_TIME);
  xcb_flush(c.get());
  const std::optional<std::uint32_t> since = AwaitTimestamp(c.get(), window, property);
  if (!since || *since == XCB_CURRENT_TIME) return std::nullopt;
  return ClipboardOwner{owner->owner, *since};
}

// Detached: its own session, no terminal, stdin the text pipe, stdout and
// stderr to /dev/null, fd 3 the ready pipe, and nothing else of ours; in the
// root directory, since it can outlive us by days and must not keep the
// file system we were started from busy. The size lets it read the text
// into one buffer.
pid_t SpawnHelper(const std::filesystem::path& helper, int text_fd, int ready_fd, std::size_t size,
                  const ClipboardOwner& owner) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, text_fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ready_fd, kHelperReadyFd);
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

  std::string program = helper.string();
  std::string name(kHelperName);
  std::string ready_flag = "--ready-fd";
  std::string ready = std::to_string(kHelperReadyFd);
  std::string size_flag = "--size";
  std::string size_text = std::to_string(size);
  std::string owner_flag = "--owner";
  std::string owner_text = std::to_string(owner.window);
  std::string since_flag = "--timestamp";
  std::string since_text = std::to_string(owner.since);
  char* argv[] = {
      name.data(),       ready_flag.data(), ready.data(),      size_flag.data(),  size_text.data(),
      owner_flag.data(), owner_text.data(), since_flag.data(), since_text.data(), nullptr};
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

// SIGKILL, since a stopped helper would hold SIGTERM until it is continued.
void EndHelper(pid_t pid) {
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool HandOffClipboardText(std::string_view text) {
  // The helper speaks X11; elsewhere there is nobody to hand over to.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  // A program may have taken the clipboard since our event loop last ran;
  // its notice would still be queued, and we must not take the clipboard back.
  QCoreApplication::processEvents();
  if (!QGuiApplication::clipboard()->ownsClipboard()) return false;

  const std::filesystem::path helper = HelperPath();
  if (helper.empty() || access(helper.c_str(), X_OK) != 0) return false;
  // The helper takes over only from this owner, and only with its timestamp.
  const std::optional<ClipboardOwner> owner = QueryClipboardOwner();
  if (!owner || !QGuiApplication::clipboard()->ownsClipboard()) return false;

  os::FileDescriptor text_read, text_write, ready_read, ready_write;
  if (!MakePipe(text_read, text_write) || !MakePipe(ready_read, ready_write)) return false;

  IgnoreSigpipe ignore_sigpipe;
  const pid_t pid = SpawnHelper(helper, text_read.get(), ready_write.get(), text.size(), *owner);
  if (pid < 0) return false;
  // Only the child holds these now, so its exit shows up as EPIPE and EOF.
  text_read.Reset();
  ready_write.Reset();

  // We keep owning the clipboard until the helper says it does.
  const bool sent = SetNonBlocking(text_write.get()) &&
                    os::WriteAll(text_write.get(), text, kWriteStall) == 0 &&
                    os::WriteAll(text_write.get(), os::kEndMarker, kWriteStall) == 0;
  text_write.Reset();  // end of the frame for the helper
  if (sent && WaitForReady(ready_read.get())) return true;
  EndHelper(pid);
  return false;
}

}  // namespace tamberlo::framework
