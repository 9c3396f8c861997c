// The misspelling index against the literal search loops it replaces, on any
// dictionary and any list: the same variants in the same order, or a crash.
// Input: dictionary, separator byte, list text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_parsing.h"
#include "engine/misspellings.h"
#include "engine/testing/one_shot.h"
#include "fuzz/fuzz_support.h"
#include "tests/reference/literal_misspellings.h"

namespace {

// The literal loops pass over the dictionary twice per word.
constexpr std::size_t kMaxInput = 8192;

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < line.size()) {
    if (line[start] == ' ') {
      ++start;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    start = end;
  }
  return words;
}

void CheckFound(std::span<const std::string_view> found, const std::vector<std::string>& expected) {
  TAMBERLO_FUZZ_CHECK(found.size() == expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) TAMBERLO_FUZZ_CHECK(found[i] == expected[i]);
}

void CheckWords(std::string_view dictionary, std::string_view listText) {
  std::vector<std::string_view> words;
  for (const std::string_view line : tamberlo::SplitLines(listText)) {
    for (const std::string_view word : Words(line)) words.push_back(word);
  }
  const tamberlo::MisspellingIndex all(dictionary, words);
  for (const std::string_view word : words) {
    const std::vector<std::string> expected =
        tamberlo::reference::LiteralReplacements(dictionary, word);
    CheckFound(all.Replacements(word), expected);
    // An index of this word alone must find the same: the other words'
    // pairs never mix into its groups.
    const tamberlo::MisspellingIndex alone(dictionary, std::span(&word, 1));
    CheckFound(alone.Replacements(word), expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::string_view input = tamberlo::fuzzing::AsText(data, size);
  const std::size_t separator = input.find(tamberlo::fuzzing::kFieldSeparator);
  const std::string_view dictionary = input.substr(0, separator);
  const std::string_view listText =
      separator == std::string_view::npos ? std::string_view() : input.substr(separator + 1);

  const std::string expected = tamberlo::reference::LiteralExpandMisspellings(listText, dictionary);
  TAMBERLO_FUZZ_CHECK(tamberlo::ExpandMisspellings(listText, dictionary) == expected);
  // The result is reserved at this size before it is written.
  TAMBERLO_FUZZ_CHECK(tamberlo::MisspellingPass(listText, dictionary).Size().bytes ==
                      expected.size());
  CheckWords(dictionary, listText);
  return 0;
}
