// tamberlo-clipboard: keeps a text on the X11 clipboard after Tamberlo exits.
// Reads exactly --size bytes and the end marker from standard input, takes
// the CLIPBOARD selection (from --owner, only while that window still owns
// it), reports "ready" on the file descriptor given by --ready-fd, and serves
// the text until another program takes the clipboard or the X server goes
// away. A text that arrives short or without its marker is never served.
// Writes nothing to disk.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard_helper/selection_server.h"
#include "os/frame.h"
#include "tamberlo_version.h"

namespace {

using tamberlo::clipboard_helper::SelectionServer;

constexpr std::string_view kUsage =
    "usage: tamberlo-clipboard --size BYTES [--ready-fd FD] [--owner WINDOW --timestamp TIME]\n"
    "                          [--stall-timeout-ms MS] < text and end marker\n"
    "       tamberlo-clipboard --version\n";
// A reader that leaves an INCR transfer untouched this long is dropped.
constexpr long long kDefaultStallMs = 30'000;

void Complain(std::string_view message) { std::fwrite(message.data(), 1, message.size(), stderr); }

struct Options {
  int ready_fd = -1;  // where to report that we own the clipboard
  std::optional<std::size_t> size;
  std::optional<SelectionServer::PreviousOwner> owner;
  long long owner_window = -1;
  long long owner_since = -1;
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
  constexpr long long kMax32 = std::numeric_limits<std::uint32_t>::max();
  const auto number = [&](long long max, long long& into) {
    const auto parsed = ParseNumber(value, max);
    if (parsed) into = *parsed;
    return parsed.has_value();
  };
  long long size = 0;
  if (flag == "--ready-fd") {
    long long fd = 0;
    if (!number(1024, fd)) return false;
    options.ready_fd = static_cast<int>(fd);
    return true;
  }
  if (flag == "--size") {
    if (!number(std::numeric_limits<long long>::max(), size)) return false;
    options.size = static_cast<std::size_t>(size);
    return true;
  }
  if (flag == "--owner") return number(kMax32, options.owner_window);
  if (flag == "--timestamp") return number(kMax32, options.owner_since);
  if (flag == "--stall-timeout-ms")
    return number(std::numeric_limits<int>::max(), options.stall_ms);
  return false;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !ApplyOption(argv[i], argv[i + 1], options)) return std::nullopt;
  }
  // The owner and its timestamp go together, and the size is what makes a
  // short text recognisable.
  if (!options.size || (options.owner_window < 0) != (options.owner_since < 0)) return std::nullopt;
  if (options.owner_window >= 0) {
    options.owner =
        SelectionServer::PreviousOwner{static_cast<xcb_window_t>(options.owner_window),
                                       static_cast<xcb_timestamp_t>(options.owner_since)};
  }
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

  // Connect before reading, so a missing display fails while the sender is
  // still writing (it sees a broken pipe) rather than after.
  xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(conn)) {
    Complain("tamberlo-clipboard: cannot open the X display\n");
    xcb_disconnect(conn);
    return 1;
  }

  std::optional<std::string> text = tamberlo::os::ReadFrame(STDIN_FILENO, *options->size);
  if (!text) {
    Complain("tamberlo-clipboard: the text did not arrive whole\n");
    xcb_disconnect(conn);
    return 1;
  }

  bool served = false;
  {
    SelectionServer server(conn, std::move(*text), std::chrono::milliseconds(options->stall_ms));
    if (server.TakeOwnership(options->owner)) {
      ReportReady(options->ready_fd);
      served = server.Run();
    } else {
      Complain("tamberlo-clipboard: cannot take the clipboard\n");
    }
  }
  xcb_disconnect(conn);
  return served ? 0 : 1;
}
