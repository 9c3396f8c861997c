#pragma once

// A text handed from one program to another through a pipe, framed so that
// the receiver can tell a whole text from a cut one: exactly the announced
// number of bytes, then kEndMarker, then end of file. Anything else (a sender
// killed mid-way, a short pipe, bytes past the marker) is no text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamberlo::os {

inline constexpr std::string_view kEndMarker = "\n--tamberlo-clipboard-end--\n";

// Reads one frame of a `size`-byte text from `fd` into a buffer of that size;
// nullopt unless it came whole.
//   "abc" kEndMarker, size 3 -> "abc";  "ab", size 3 -> nullopt
std::optional<std::string> ReadFrame(int fd, std::size_t size);

}  // namespace tamberlo::os
