#include "os/io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tamberlo::os {

namespace {

// One write(2) moves at most this much, well inside what every system takes.
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;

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

}  // namespace tamberlo::os
