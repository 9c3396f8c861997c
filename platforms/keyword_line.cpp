#include "platforms/keyword_line.h"

#include "engine/text.h"

namespace tamberlo::platforms {

std::string_view MatchTypeName(MatchType type) {
  switch (type) {
    case MatchType::Phrase:
      return "Phrase";
    case MatchType::Exact:
      return "Exact";
    case MatchType::Broad:
      break;
  }
  return "Broad";
}

Keyword ParseKeywordLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.size() >= 2) {
    const char first = trimmed.front();
    const char last = trimmed.back();
    const std::string_view inner = Trim(trimmed.substr(1, trimmed.size() - 2));
    if (first == '"' && last == '"') return {inner, MatchType::Phrase};
    if (first == '[' && last == ']') return {inner, MatchType::Exact};
  }
  return {trimmed, MatchType::Broad};
}

ListLine ParseListLine(std::string_view line) {
  const std::string_view trimmed = TrimLeft(line);
  if (trimmed.starts_with('-')) return {ParseKeywordLine(trimmed.substr(1)), true};
  return {ParseKeywordLine(trimmed), false};
}

}  // namespace tamberlo::platforms
