/*
 * Closes the held descriptor; only Close reports a failure.
 */
#include "os/file_descriptor.h"

#include <unistd.h>

#include <utility>

namespace tamberlo::os {

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool FileDescriptor::Close() {
  // Emptied first, so the destructor never repeats a failed close.
  const int fd = std::exchange(fd_, -1);
  return fd < 0 || ::close(fd) == 0;
}

}  // namespace tamberlo::os
