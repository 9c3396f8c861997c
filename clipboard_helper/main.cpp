// tamberlo-clipboard: serves a finished list on the X11 clipboard, from the
// moment Tamberlo made it, while Tamberlo runs and after it exits.
// The list comes as a sealed memfd on --list-fd: sealed means whole and
// unchangeable, so it is mapped read-only and served as it is, never copied.
// The helper takes the CLIPBOARD selection (as of --timestamp, the server
// time at which the user asked for the list, so that a newer copy by another
// program stays), reports "ready" on --ready-fd, and serves the list until
// another program takes the clipboard, the X server goes away or Tamberlo
// ends it for a new list. Writes nothing to disk.
// Exit status: 0 served until the clipboard went to another program; 1 no
// display or no sealed list; 2 a broken command line; 3 a newer copy was on
// the clipboard, which stays.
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
#include "os/list_pages.h"
#include "tamberlo_version.h"

namespace {

using tamberlo::clipboard_helper::SelectionServer;

constexpr std::string_view kUsage =
    "usage: tamberlo-clipboard --list-fd FD [--ready-fd FD] [--timestamp TIME]\n"
    "                          [--stall-timeout-ms MS]\n"
    "       tamberlo-clipboard --version\n";
// A reader that leaves an INCR transfer untouched this long is dropped.
constexpr long long kDefaultStallMs = 30'000;
constexpr int kNewerCopyStatus = 3;

void Complain(std::string_view message) { std::fwrite(message.data(), 1, message.size(), stderr); }

struct Options {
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

  xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(conn)) {
    Complain("tamberlo-clipboard: cannot open the X display\n");
    xcb_disconnect(conn);
    return 1;
  }

  int status = 1;
  {
    SelectionServer server(conn, list->Text(), std::chrono::milliseconds(options->stall_ms));
    if (server.TakeOwnership(options->since)) {
      ReportReady(options->ready_fd);
      status = server.Run() ? 0 : 1;
    } else if (!xcb_connection_has_error(conn)) {
      Complain("tamberlo-clipboard: another program copied since; its copy stays\n");
      status = kNewerCopyStatus;
    }
  }
  xcb_disconnect(conn);
  return status;
}
