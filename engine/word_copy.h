#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tamberlo {

// The lists hold millions of lines of a few dozen bytes, and copying each
// line as whole 8-byte words inline beats a library call per line. Such a
// copy reads and writes up to kWordCopySlack - 1 bytes past the end of the
// piece, so wherever it is used the buffers hold kWordCopySlack bytes more
// than their text: the allowance is this one constant.
inline constexpr std::size_t kWordCopySlack = 8;

// Copies `piece` to `to` a word at a time and returns to + piece.size(). The
// caller owns kWordCopySlack bytes past the end of both sides; what lands
// past the end on the written side is for it to overwrite later.
//   "abc" to a buffer of 3 + 8 bytes  ->  the buffer starts "abc", returns to + 3
inline char* CopyWords(char* to, std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); i += kWordCopySlack) {
    std::memcpy(to + i, piece.data() + i, kWordCopySlack);
  }
  return to + piece.size();
}

}  // namespace tamberlo
