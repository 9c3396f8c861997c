#pragma once

// Whole reads and writes on a file descriptor, with EINTR and short counts
// handled. Both return 0 on success, else the errno of the failure.

#include <chrono>
#include <string>
#include <string_view>

namespace tamberlo::os {

// Writes every byte of `data`. On a non-blocking descriptor it waits while
// the other end is full, and gives up with ETIMEDOUT after `stall` without
// progress (never, when `stall` is negative).
//   WriteAll(pipe, "abc") -> 0, or EPIPE once the reader is gone
int WriteAll(int fd, std::string_view data,
             std::chrono::milliseconds stall = std::chrono::milliseconds(-1));

// Appends everything up to end of file to `text`. Capacity reserved
// beforehand is filled first, so a text read into a buffer of its exact size
// is never reallocated.
int ReadToEnd(int fd, std::string& text);

}  // namespace tamberlo::os
