#include "engine/input_parsing.h"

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

}  // namespace tamberlo
