#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/message_sink.h"

namespace tamberlo {

// Each input list holds at most this many entries.
inline constexpr std::size_t kMaxListEntries = 120;

// Views into the substitution text it was parsed from.
struct Substitution {
  std::string_view from;
  std::string_view to;
};

// The non-blank lines of `text`, each trimmed, in order, as views into it.
// LF separates lines, so CR LF and bare LF both work; a CR inside a line stays.
//   "  hotels  \r\n\r\n\ncheap hotels\r\n"  ->  {"hotels", "cheap hotels"}
std::vector<std::string_view> SplitLines(std::string_view text);

// Each returns its list, or nullopt when the build is stopped (the reason has
// been shown through the sink). Entries are views into `text`, which must
// outlive them: the request holds the texts for the whole build, so the
// inputs are never copied.
std::optional<std::vector<std::string_view>> ParseKeywords(std::string_view text,
                                                           MessageSink& sink);
std::optional<std::vector<std::string_view>> ParseAffixWords(std::string_view text,
                                                             MessageSink& sink);
std::optional<std::vector<Substitution>> ParseSubstitutions(std::string_view text,
                                                            MessageSink& sink);

}  // namespace tamberlo
