#include "engine/input_parsing.h"

#include "engine/messages.h"
#include "engine/text.h"

namespace tamberlo {

namespace {

// Takes the next non-blank trimmed line off the front of `rest`, or returns an
// empty view when none is left; a parser at its 120-entry limit stops here
// without splitting the rest of a huge text. Splitting on LF and trimming each
// piece removes every CR that a CR LF to LF replacement would, so the two give
// the same lines.
//   rest "\r\n a \r\nb"  ->  "a", rest "b"
std::string_view TakeLine(std::string_view& rest) {
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty()) return line;
  }
  return {};
}

// The lines of `text` as a list of at most kMaxListEntries; a line beyond
// that shows `tooManyMessage` and stops.
std::optional<std::vector<std::string_view>> ParseBoundedLines(std::string_view text,
                                                               std::string_view tooManyMessage,
                                                               MessageSink& sink) {
  std::vector<std::string_view> list;
  // Line by line, so a huge text stops at its 121st line without being split whole.
  for (std::string_view line = TakeLine(text); !line.empty(); line = TakeLine(text)) {
    if (list.size() == kMaxListEntries) {
      sink.ShowError(tooManyMessage);
      return std::nullopt;
    }
    list.emplace_back(line);
  }
  return list;
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view line = TakeLine(text); !line.empty(); line = TakeLine(text)) {
    lines.push_back(line);
  }
  return lines;
}

std::optional<std::vector<std::string_view>> ParseKeywords(std::string_view text,
                                                           MessageSink& sink) {
  if (Trim(text).empty()) {
    sink.ShowError(kNoKeywordsMessage);
    return std::nullopt;
  }
  return ParseBoundedLines(text, kTooManyKeywordsMessage, sink);
}

std::optional<std::vector<std::string_view>> ParseAffixWords(std::string_view text,
                                                             MessageSink& sink) {
  return ParseBoundedLines(text, kTooManyAffixWordsMessage, sink);
}

std::optional<std::vector<Substitution>> ParseSubstitutions(std::string_view text,
                                                            MessageSink& sink) {
  std::vector<Substitution> list;
  for (std::string_view line = TakeLine(text); !line.empty(); line = TakeLine(text)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      // Reported and skipped; it does not count towards the limit.
      sink.ShowError(SubstituteLineNoEqualsMessage(line));
      continue;
    }
    if (list.size() == kMaxListEntries) {
      sink.ShowError(kTooManySubstitutionsMessage);
      return std::nullopt;
    }
    list.push_back({TrimRight(line.substr(0, equals)), TrimLeft(line.substr(equals + 1))});
  }
  return list;
}

}  // namespace tamberlo
