#include "os/io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tamberlo::os {

namespace {

// One write(2) moves at most this much, well inside what every system takes.
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

// 0 once `fd` can take more, else the errno of why it will not.
int WaitWritable(int fd, std::chrono::milliseconds stall) {
  for (;;) {
    pollfd pfd{.fd = fd, .events = POLLOUT, .revents = 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(stall.count()));
    if (ready > 0) return 0;
    if (ready == 0) return ETIMEDOUT;
    if (errno != EINTR) return errno;
  }
}

// Reads once into the spare capacity of `text`; the count, or -1 with errno.
ssize_t ReadIntoSpareCapacity(int fd, std::string& text) {
  const std::size_t held = text.size();
  text.resize(text.capacity());
  const ssize_t got = ::read(fd, text.data() + held, text.size() - held);
  const int error = errno;
  text.resize(held + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  errno = error;
  return got;
}

}  // namespace

int WriteAll(int fd, std::string_view data, std::chrono::milliseconds stall) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), std::min(data.size(), kMaxWrite));
    if (written >= 0) {
      data.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (const int error = WaitWritable(fd, stall); error != 0) return error;
  }
  return 0;
}

int ReadToEnd(int fd, std::string& text) {
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    const bool spare = text.capacity() > text.size();
    const ssize_t got =
        spare ? ReadIntoSpareCapacity(fd, text) : ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (!spare) text.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace tamberlo::os
