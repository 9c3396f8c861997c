#pragma once

// A finished list read back as keywords: one per line, its match type told by
// the list's own notation.

#include <cstring>
#include <string_view>

#include "engine/line_origin.h"

namespace tamberlo::platforms {

// The match type the build gives a line is the one its keyword has.
using MatchType = LineMatch;

// "Broad", "Phrase" or "Exact", the names both ad platforms use.
std::string_view MatchTypeName(MatchType type);

// `text` is bare: no quotes or brackets, no surrounding blanks.
struct Keyword {
  std::string_view text;
  MatchType matchType = MatchType::Broad;
};

// One line of a list. Blanks around the line and inside the notation do not
// count. A line that starts and ends with a double quote (two quotes at the
// least) is Phrase, one in square brackets is Exact, any other line is Broad
// as it stands; quotes inside the notation belong to the text.
//   "\"cheap hotels\""  ->  {"cheap hotels", Phrase}
//   "[ hotel ]"         ->  {"hotel", Exact}
//   "\"a\"b\""          ->  {"a\"b", Phrase}
//   "\""                ->  {"\"", Broad}
//   "[]"                ->  {"", Exact}
Keyword ParseKeywordLine(std::string_view line);

// A line of a list that may hold negatives: a leading "-" (what --negative
// writes) makes the rest a negative keyword of its own match type.
struct ListLine {
  Keyword keyword;
  bool negative = false;
};

// ParseKeywordLine after an optional leading "-"; blanks around the line do
// not count.
//   "-\"free trial\""  ->  {{"free trial", Phrase}, negative}
//   " -[a] "           ->  {{"a", Exact}, negative}
//   "-"                ->  {{"", Broad}, negative}
//   "wi-fi"            ->  {{"wi-fi", Broad}}
ListLine ParseListLine(std::string_view line);

// Calls visit(line) for every line of `list`, in order, with the line end
// (LF, or CR LF) removed. A line end at the very end of `list` ends the last
// line rather than starting an empty one; an empty list has no lines.
//   "a\r\n\r\nb\n"  ->  "a", "", "b"
template <typename Visit>
void ForEachLine(std::string_view list, Visit&& visit) {
  const char* at = list.data();
  const char* const end = at + list.size();
  while (at != end) {
    const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* const lineEnd = found == nullptr ? end : static_cast<const char*>(found);
    std::string_view line(at, static_cast<std::size_t>(lineEnd - at));
    if (line.ends_with('\r')) line.remove_suffix(1);
    visit(line);
    at = lineEnd == end ? end : lineEnd + 1;
  }
}

}  // namespace tamberlo::platforms
