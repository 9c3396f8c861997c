#include "os/frame.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>

namespace tamberlo::os {

namespace {

// Reads into `into` until it is full or the input ends; false on an error.
bool ReadFull(int fd, char* into, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, into + got, size - got);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadFrame(int fd, std::size_t size) {
  std::string text;
  try {
    text.resize(size);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::size_t got = 0;
  if (!ReadFull(fd, text.data(), size, got) || got != size) return std::nullopt;

  // The marker, and then nothing: one byte more than the marker must not come.
  std::array<char, kEndMarker.size() + 1> tail{};
  if (!ReadFull(fd, tail.data(), tail.size(), got) || got != kEndMarker.size()) return std::nullopt;
  if (std::string_view(tail.data(), got) != kEndMarker) return std::nullopt;
  return text;
}

}  // namespace tamberlo::os
