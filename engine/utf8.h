#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// Length of the well-formed UTF-8 sequence at the front of `text` (1 to 4),
// or 0 when `text` is empty or does not start with one. Overlong forms,
// surrogates and code points above U+10FFFF are not well-formed.
//   "\xC3\xA9x"  ->  2        "\xC0\x80"  ->  0        "\xED\xA0\x80"  ->  0
std::size_t WellFormedSequenceLength(std::string_view text);

// Length of the character at the front of `text`: a well-formed sequence, or
// else the single byte that does not start one. 0 only for an empty text.
//   "\xE6\x97\xA5"  ->  3     "\xE6\x97"  ->  1     "\x80"  ->  1
inline std::size_t CharLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t length = WellFormedSequenceLength(text);
  return length == 0 ? 1 : length;
}

// The byte offset where each character of `text` starts, followed by
// text.size(); `bounds` is overwritten, so a caller can reuse it.
//   "ab"  ->  {0, 1, 2}      "caf\xC3\xA9"  ->  {0, 1, 2, 3, 5}
void SplitChars(std::string_view text, std::vector<std::size_t>& bounds);

// Offset of the first byte that does not belong to a well-formed sequence, or
// npos when all of `text` is valid UTF-8.
//   "ok\xC3"  ->  2
std::size_t FindInvalidUtf8(std::string_view text);

// Lower-cases the capital letters of Windows-1252, the letters a typo base is
// lower-cased by: A-Z, the Latin-1 capitals U+00C0 to U+00DE (but not U+00D7,
// the multiplication sign), and U+0152, U+0160, U+0178, U+017D go to their
// small forms; everything else stays. Every mapped
// character keeps its byte length, so the result is as long as `text`.
// `out` is overwritten, so a caller can reuse it.
//   "Hôtel \xC3\x89T\xC3\x89"  ->  "hôtel \xC3\xA9t\xC3\xA9"
void LowerCaseCp1252Letters(std::string_view text, std::string& out);

}  // namespace tamberlo
