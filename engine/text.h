#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>

namespace tamberlo {

// What a list is written into: a string whose memory comes from where its
// user says (std::pmr), the heap unless a host gives storage of its own.
using ListText = std::pmr::string;

// Every line the engine makes ends with this, unless the build asks for LF.
inline constexpr std::string_view kLineEnd = "\r\n";

// The line break a list is written with: CR LF, as the clipboard and Windows
// text have it, or LF, as Unix text files have it.
enum class LineBreak : std::uint8_t { CrLf, Lf };

// The bytes of a line break.
//   LineBreak::Lf  ->  "\n"
constexpr std::string_view LineEndOf(LineBreak lineBreak) {
  return lineBreak == LineBreak::Lf ? std::string_view("\n") : kLineEnd;
}

// Writes a line end (LineEndOf's "\r\n" or "\n") at `to` and returns its
// end: a constant byte or two, for which a library call per line would cost
// more than the copy.
//   "\n" at "x..."  ->  "\n..."
inline char* WriteLineEnd(char* to, std::string_view lineEnd) {
  if (lineEnd.size() == kLineEnd.size()) {
    std::memcpy(to, kLineEnd.data(), kLineEnd.size());
  } else {
    *to = '\n';
  }
  return to + lineEnd.size();
}

// The same at the end of a list, or of any string.
template <typename Text>
void AppendLineEnd(Text& out, std::string_view lineEnd) {
  if (lineEnd.size() == kLineEnd.size()) {
    out.append(kLineEnd);
  } else {
    out.push_back('\n');
  }
}

// The size of a text of lines, each followed by its line end.
struct TextSize {
  std::size_t bytes = 0;
  std::size_t lines = 0;
};

// The whitespace that trimming removes: space, tab, LF, vertical tab, form
// feed and CR. Bytes of 128 and above (UTF-8 lead and trail bytes, so also
// U+00A0) are never whitespace.
constexpr bool IsTrimmable(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsTrimmable(text.front())) text.remove_prefix(1);
  return text;
}

constexpr std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsTrimmable(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

// `count` with a comma between groups of three digits, as both programs
// write counts for a reader.
//   0 -> "0", 10438425 -> "10,438,425"
inline std::string GroupThousands(std::uint64_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

}  // namespace tamberlo
