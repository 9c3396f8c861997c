#include "engine/testing/one_shot.h"

#include "engine/combinations.h"
#include "engine/match_types.h"
#include "engine/misspellings.h"
#include "engine/text.h"
#include "engine/typo_generator.h"

namespace tamberlo {

namespace {

std::size_t CountLineEnds(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(kLineEnd); at != std::string_view::npos;
       at = text.find(kLineEnd, at + kLineEnd.size())) {
    ++count;
  }
  return count;
}

}  // namespace

std::optional<std::string> GenerateCombinations(std::span<const std::string_view> keywords,
                                                std::span<const std::string_view> affixWords,
                                                std::span<const Substitution> substitutions,
                                                AffixMode mode, MessageSink& sink) {
  if (!WithinPermutationLimit(keywords.size(), affixWords.size(), substitutions.size(), sink)) {
    return std::nullopt;
  }
  const Combinations combinations(keywords, affixWords, substitutions, mode);
  ListText working;
  working.reserve(combinations.Size().bytes);
  combinations.AppendTo(working);
  return std::string(working);
}

std::string MakeAllTypos(std::string_view listText) {
  const AllTyposPass pass(listText);
  ListText result;
  result.reserve(pass.Bound().bytes);
  pass.AppendTo(result);
  return std::string(result);
}

std::string ExpandMisspellings(std::string_view listText, std::string_view dictionary) {
  const MisspellingPass pass(listText, dictionary);
  ListText variants;
  variants.reserve(pass.Size().bytes);
  pass.AppendTo(variants);
  return std::string(variants);
}

std::string MakeCommonTypos(std::string_view listText, std::string_view programDirectory,
                            MessageSink& sink) {
  const std::string dictionary = ReadMisspellingsDictionary(programDirectory, sink);
  if (dictionary.empty()) return {};
  return ExpandMisspellings(listText, dictionary);
}

std::string DecorateMatchTypes(std::string_view workingList, bool quoted, bool bracketed) {
  const TextSize list{workingList.size(), CountLineEnds(workingList)};
  ListText blocks;
  blocks.reserve(workingList.size() + BlockCount(quoted, bracketed) * DecoratedBlockSize(list));
  blocks.append(workingList);
  AppendMatchTypes(list, quoted, bracketed, blocks);
  return std::string(std::string_view(blocks).substr(workingList.size()));
}

}  // namespace tamberlo
