// tamberlo-clipboard: serves a finished list on the clipboard, from the
// moment Tamberlo made it, while Tamberlo runs and after it exits, on X11 or
// on a Wayland compositor that offers data-control.
// The list comes as a sealed memfd on --list-fd: sealed means whole and
// unchangeable, so it is mapped read-only and served as it is, never copied.
// The helper takes the clipboard, reports "ready" on --ready-fd, and serves
// the list until another program takes the clipboard, the display goes away
// or Tamberlo ends it for a new list. Writes nothing to disk.
// --backend chooses the display: x11, or wayland; without it, Wayland when
// WAYLAND_DISPLAY (or WAYLAND_SOCKET) names a compositor with data-control,
// X11 otherwise.
// On X11 it takes CLIPBOARD as of --timestamp (the server time at which the
// user asked for the list), so that a newer copy by another program stays.
// On Wayland a reader sees only the end of its pipe, so a list cut short
// would pass as whole: SIGTERM (or losing the clipboard) stops the offer,
// and the helper exits once every transfer under way has finished.
// Exit status: 0 served until the clipboard went to another program or
// Tamberlo ended it; 1 no display or no sealed list; 2 a broken command
// line; 3 a newer copy was on the clipboard, which stays; 4 the Wayland
// compositor offers no data-control (nothing was served).
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "clipboard_helper/selection_server.h"
#include "clipboard_helper/wayland_server.h"
#include "os/file_descriptor.h"
#include "os/list_pages.h"
#include "tamberlo_version.h"

namespace {

using tamberlo::clipboard_helper::SelectionServer;
using tamberlo::clipboard_helper::WaylandSelectionServer;

constexpr std::string_view kUsage =
    "usage: tamberlo-clipboard --list-fd FD [--ready-fd FD] [--backend x11|wayland]\n"
    "                          [--timestamp TIME] [--stall-timeout-ms MS]\n"
    "       tamberlo-clipboard --version\n";
// A reader that leaves an INCR transfer untouched this long is dropped.
constexpr long long kDefaultStallMs = 30'000;
constexpr int kNewerCopyStatus = 3;
constexpr int kNoDataControlStatus = 4;

void Complain(std::string_view message) { std::fwrite(message.data(), 1, message.size(), stderr); }

enum class Backend { kChosen, kX11, kWayland };

struct Options {
  Backend backend = Backend::kChosen;
  int list_fd = -1;
  int ready_fd = -1;  // where to report that we own the clipboard
  std::optional<xcb_timestamp_t> since;
  long long stall_ms = kDefaultStallMs;
};

std::optional<long long> ParseNumber(const char* text, long long max) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > max) return std::nullopt;
  return value;
}

bool ApplyOption(std::string_view flag, const char* value, Options& options) {
  if (flag == "--backend") {
    const std::string_view name(value);
    if (name != "x11" && name != "wayland") return false;
    options.backend = name == "x11" ? Backend::kX11 : Backend::kWayland;
    return true;
  }
  constexpr long long kMaxFd = 1024;
  const auto parsed = ParseNumber(value, std::numeric_limits<int>::max());
  if (!parsed) return false;
  if (flag == "--list-fd" || flag == "--ready-fd") {
    if (*parsed > kMaxFd) return false;
    (flag == "--list-fd" ? options.list_fd : options.ready_fd) = static_cast<int>(*parsed);
    return true;
  }
  if (flag == "--timestamp") {
    options.since = static_cast<xcb_timestamp_t>(*parsed);
    return true;
  }
  if (flag == "--stall-timeout-ms") {
    options.stall_ms = *parsed;
    return true;
  }
  return false;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !ApplyOption(argv[i], argv[i + 1], options)) return std::nullopt;
  }
  if (options.list_fd < 0) return std::nullopt;
  return options;
}

void ReportReady(int fd) {
  if (fd < 0) return;
  const char ready = '1';
  while (write(fd, &ready, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}

// The signals that end the helper: Tamberlo's SIGTERM for a new list, and
// those of a closing terminal or session.
sigset_t StopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stop, signal);
  return stop;
}

bool WaylandNamed() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* socket = std::getenv("WAYLAND_SOCKET");
  return (display != nullptr && *display != '\0') || (socket != nullptr && *socket != '\0');
}

// Serves on the Wayland compositor, or nullopt when the choice is left to us
// and there is none with data-control (X11 then serves).
std::optional<int> ServeOnWayland(std::string_view text, const Options& options) {
  const bool chosen = options.backend == Backend::kWayland;
  if (!chosen && !WaylandNamed()) return std::nullopt;
  // SIGTERM must not end transfers under way: it is read, in the loop, as
  // "stop offering".
  const sigset_t stop = StopSignals();
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  const tamberlo::os::FileDescriptor stopFd(signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK));

  WaylandSelectionServer server(text);
  switch (server.Open()) {
    case WaylandSelectionServer::Connect::kConnected:
      break;
    case WaylandSelectionServer::Connect::kNoCompositor:
      if (!chosen) return std::nullopt;
      Complain("tamberlo-clipboard: cannot connect to the Wayland compositor\n");
      return 1;
    case WaylandSelectionServer::Connect::kNoDataControl:
      if (!chosen) return std::nullopt;
      Complain("tamberlo-clipboard: the Wayland compositor offers no data-control protocol\n");
      return kNoDataControlStatus;
  }
  if (stopFd.get() < 0 || !server.TakeSelection()) {
    Complain("tamberlo-clipboard: the Wayland compositor did not take the list\n");
    return 1;
  }
  ReportReady(options.ready_fd);
  return server.Run(stopFd.get()) ? 0 : 1;
}

int ServeOnX11(std::string_view text, const Options& options) {
  // The choice fell to X11 after all: SIGTERM ends us at once again (an
  // INCR transfer cut short has no end, and its reader drops it).
  const sigset_t stop = StopSignals();
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);

  xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(conn)) {
    Complain("tamberlo-clipboard: cannot open the X display\n");
    xcb_disconnect(conn);
    return 1;
  }

  int status = 1;
  {
    SelectionServer server(conn, text, std::chrono::milliseconds(options.stall_ms));
    if (server.TakeOwnership(options.since)) {
      ReportReady(options.ready_fd);
      status = server.Run() ? 0 : 1;
    } else if (!xcb_connection_has_error(conn)) {
      Complain("tamberlo-clipboard: another program copied since; its copy stays\n");
      status = kNewerCopyStatus;
    }
  }
  xcb_disconnect(conn);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A broken X connection must show up as an error, not kill us mid-write.
  std::signal(SIGPIPE, SIG_IGN);

  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("tamberlo-clipboard %.*s\n", static_cast<int>(tamberlo::kVersion.size()),
                tamberlo::kVersion.data());
    return 0;
  }

  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    Complain(kUsage);
    return 2;
  }

  // Only a whole list is served: one still open for writing could change
  // under the readers, or be cut short.
  std::optional<tamberlo::os::SealedList> list = tamberlo::os::SealedList::Map(options->list_fd);
  close(options->list_fd);
  if (!list) {
    Complain("tamberlo-clipboard: the list is not a sealed memfd\n");
    return 1;
  }

  if (options->backend != Backend::kX11) {
    const std::optional<int> status = ServeOnWayland(list->Text(), *options);
    if (status) return *status;
  }
  return ServeOnX11(list->Text(), *options);
}
