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
#include <optional>
#include <string>
#include <string_view>

#include "framework/clipboard_helper/selection_server.h"

namespace {

constexpr std::string_view kUsage = "usage: tamberlo-clipboard [--ready-fd FD] < text\n";

void Complain(std::string_view message) { std::fwrite(message.data(), 1, message.size(), stderr); }

// -1 without --ready-fd; nullopt on a bad command line.
std::optional<int> ParseReadyFd(int argc, char** argv) {
  if (argc == 1) return -1;
  if (argc != 3 || std::string_view(argv[1]) != "--ready-fd") return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(argv[2], &end, 10);
  if (errno != 0 || end == argv[2] || *end != '\0' || fd < 0 || fd > 1024) return std::nullopt;
  return static_cast<int>(fd);
}

std::optional<std::string> ReadAll(int fd) {
  std::string text;
  std::size_t used = 0;
  text.resize(std::size_t{1} << 16);
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    const ssize_t n = read(fd, text.data() + used, text.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    used += static_cast<std::size_t>(n);
  }
  text.resize(used);
  text.shrink_to_fit();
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

  const std::optional<int> ready_fd = ParseReadyFd(argc, argv);
  if (!ready_fd) {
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

  std::optional<std::string> text = ReadAll(STDIN_FILENO);
  if (!text) {
    Complain("tamberlo-clipboard: cannot read the text\n");
    xcb_disconnect(conn);
    return 1;
  }

  bool served = false;
  {
    tamberlo::clipboard_helper::SelectionServer server(conn, std::move(*text));
    if (server.TakeOwnership()) {
      ReportReady(*ready_fd);
      served = server.Run();
    } else {
      Complain("tamberlo-clipboard: cannot take the clipboard\n");
    }
  }
  xcb_disconnect(conn);
  return served ? 0 : 1;
}
