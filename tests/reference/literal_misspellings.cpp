/*
 * Expands a list by swapping one word at a time for its dictionary counterparts, found by plain
 * substring search. Words are split at spaces only, and each replacement yields a full copy of the
 * line ending in CRLF. Duplicates are kept, and a line with no matches adds nothing.
 */
#include "tests/reference/literal_misspellings.h"

#include "engine/input_parsing.h"

namespace tamberlo::reference {
namespace {

constexpr std::size_t npos = std::string_view::npos;

void AddLeftSideMatches(std::string_view dictionary, std::string_view word,
                        std::vector<std::string>& replacements) {
  // The leading CRLF makes the whole left side equal the word, so an entry at offset 0 with no
  // CRLF before it is not matched here.
  const std::string pattern = "\r\n" + std::string(word) + "->";
  for (std::size_t match = dictionary.find(pattern, 0); match != npos;
       match = dictionary.find(pattern, match + 1)) {
    const std::size_t start = match + pattern.size();
    const std::size_t end = dictionary.find("\r\n", start);
    // An entry with no closing CRLF is skipped; an empty right side is still added.
    if (end == npos) continue;
    replacements.emplace_back(dictionary.substr(start, end - start));
  }
}

void AddRightSideMatches(std::string_view dictionary, std::string_view word,
                         std::vector<std::string>& replacements) {
  const std::string pattern = "->" + std::string(word) + "\r\n";
  for (std::size_t match = dictionary.find(pattern, 0); match != npos;
       match = dictionary.find(pattern, match + 1)) {
    // At match 0, match - 1 would wrap to npos and rfind would search the whole dictionary.
    const std::size_t lf = match == 0 ? npos : dictionary.rfind('\n', match - 1);
    const std::size_t lineStart = lf == npos ? 0 : lf + 1;
    if (lineStart == match) continue;
    replacements.emplace_back(dictionary.substr(lineStart, match - lineStart));
  }
}

}  // namespace

std::vector<std::string> LiteralReplacements(std::string_view dictionary, std::string_view word) {
  std::vector<std::string> replacements;
  AddLeftSideMatches(dictionary, word, replacements);
  AddRightSideMatches(dictionary, word, replacements);
  return replacements;
}

std::string LiteralExpandMisspellings(std::string_view listText, std::string_view dictionary) {
  std::string variants;
  for (const std::string_view line : SplitLines(listText)) {
    std::size_t position = 0;
    while (position < line.size()) {
      if (line[position] == ' ') {
        ++position;
        continue;
      }
      std::size_t end = line.find(' ', position);
      if (end == npos) end = line.size();
      // Spacing around the word survives: "my hotel" with replacement "hotle" gives "my hotle".
      const std::string before(line.substr(0, position));
      const std::string after(line.substr(end));
      for (const std::string& replacement : LiteralReplacements(
               dictionary, std::string_view(line).substr(position, end - position))) {
        variants += before + replacement + after + "\r\n";
      }
      position = end;
    }
  }
  return variants;
}

}  // namespace tamberlo::reference
