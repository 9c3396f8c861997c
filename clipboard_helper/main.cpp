// tamberlo-clipboard: keeps a text on the X11 clipboard after Tamberlo exits.
// Reads the whole text from standard input, takes the CLIPBOARD selection,
// reports "ready" on the file descriptor given by --ready-fd, and serves the
// text until another program takes the clipboard or the X server goes away.
// Writes nothing to disk.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard_helper/selection_server.h"
#include "os/io.h"
#include "tamberlo_version.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tamberlo-clipboard [--ready-fd FD] [--size BYTES] < text\n"
    "       tamberlo-clipboard --version\n";

void Complain(std::string_view message) { std::fwrite(message.data(), 1, message.size(), stderr); }

struct Options {
  int ready_fd = -1;     // where to report that we own the clipboard
  std::size_t size = 0;  // the text's expected size, so it is read into one buffer
};

std::optional<long long> ParseNumber(const char* text, long long max) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > max) return std::nullopt;
  return value;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view flag = argv[i];
    if (flag == "--ready-fd") {
      const auto fd = ParseNumber(argv[i + 1], 1024);
      if (!fd) return std::nullopt;
      options.ready_fd = static_cast<int>(*fd);
    } else if (flag == "--size") {
      const auto size = ParseNumber(argv[i + 1], std::numeric_limits<long long>::max());
      if (!size) return std::nullopt;
      options.size = static_cast<std::size_t>(*size);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// With the right size reserved, a list of hundreds of megabytes is read
// into one buffer of its size.
std::optional<std::string> ReadAll(int fd, std::size_t expected_size) {
  std::string text;
  try {
    text.reserve(expected_size);
  } catch (const std::exception&) {
    // A size we cannot reserve is only a hint; grow as we read.
  }
  if (tamberlo::os::ReadToEnd(fd, text) != 0) return std::nullopt;
  return text;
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

  std::optional<std::string> text = ReadAll(STDIN_FILENO, options->size);
  if (!text) {
    Complain("tamberlo-clipboard: cannot read the text\n");
    xcb_disconnect(conn);
    return 1;
  }

  bool served = false;
  {
    tamberlo::clipboard_helper::SelectionServer server(conn, std::move(*text));
    if (server.TakeOwnership()) {
      ReportReady(options->ready_fd);
      served = server.Run();
    } else {
      Complain("tamberlo-clipboard: cannot take the clipboard\n");
    }
  }
  xcb_disconnect(conn);
  return served ? 0 : 1;
}
