#include "engine/input_parsing.h"

#include "engine/messages.h"
#include "engine/text.h"

namespace tamberlo {

// Splitting on LF and trimming each piece removes every CR that a CR LF to
// LF replacement would, so the two give the same lines.
std::vector<std::string_view> SplitLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  text = Trim(text);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  const std::vector<std::string_view> views = SplitLineViews(text);
  return {views.begin(), views.end()};
}

namespace {

// The lines of `text` as a list of at most kMaxListEntries; a line beyond
// that shows `tooManyMessage` and stops.
std::optional<std::vector<std::string>> ParseBoundedLines(std::string_view text,
                                                          std::string_view tooManyMessage,
                                                          MessageSink& sink) {
  std::vector<std::string> list;
  for (const std::string_view line : SplitLineViews(text)) {
    if (list.size() == kMaxListEntries) {
      sink.ShowError(std::string(tooManyMessage));
      return std::nullopt;
    }
    list.emplace_back(line);
  }
  return list;
}

}  // namespace

std::optional<std::vector<std::string>> ParseKeywords(std::string_view text, MessageSink& sink) {
  if (Trim(text).empty()) {
    sink.ShowError(std::string(kNoKeywordsMessage));
    return std::nullopt;
  }
  return ParseBoundedLines(text, kTooManyKeywordsMessage, sink);
}

std::optional<std::vector<std::string>> ParseAffixWords(std::string_view text, MessageSink& sink) {
  return ParseBoundedLines(text, kTooManyAffixWordsMessage, sink);
}

std::optional<std::vector<Substitution>> ParseSubstitutions(std::string_view text,
                                                            MessageSink& sink) {
  std::vector<Substitution> list;
  for (const std::string_view line : SplitLineViews(text)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      // Reported and skipped; it does not count towards the limit.
      sink.ShowError(SubstituteLineNoEqualsMessage(line));
      continue;
    }
    if (list.size() == kMaxListEntries) {
      sink.ShowError(std::string(kTooManySubstitutionsMessage));
      return std::nullopt;
    }
    list.push_back({std::string(TrimRight(line.substr(0, equals))),
                    std::string(TrimLeft(line.substr(equals + 1)))});
  }
  return list;
}

}  // namespace tamberlo
