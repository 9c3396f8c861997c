#pragma once

// Whole writes on a file descriptor, with EINTR and short counts handled.

#include <chrono>
#include <string_view>

namespace tamberlo::os {

// Writes every byte of `data`. On a non-blocking descriptor it waits while
// the other end is full, and gives up with ETIMEDOUT after `stall` without
// progress (never, when `stall` is negative). 0 on success, else the errno
// of the failure.
//   WriteAll(pipe, "abc") -> 0, or EPIPE once the reader is gone
int WriteAll(int fd, std::string_view data,
             std::chrono::milliseconds stall = std::chrono::milliseconds(-1));

}  // namespace tamberlo::os
