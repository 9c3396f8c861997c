#include "engine/combinations.h"

#include "engine/messages.h"
#include "engine/text.h"

namespace tamberlo {

namespace {

// Calls emit(first, separator, second) for every base line, in list order.
template <typename Emit>
void ForEachBaseLine(std::span<const std::string> keywords, std::span<const std::string> affixWords,
                     AffixMode mode, Emit&& emit) {
  for (const std::string& keyword : keywords) emit(keyword, std::string_view(), std::string_view());
  if (mode != AppendOnly) {
    for (const std::string& affix : affixWords) {
      for (const std::string& keyword : keywords) emit(affix, " ", keyword);
    }
  }
  if (mode != PrefixOnly) {
    for (const std::string& affix : affixWords) {
      for (const std::string& keyword : keywords) emit(keyword, " ", affix);
    }
  }
}

std::size_t BaseLinesSize(std::span<const std::string> keywords,
                          std::span<const std::string> affixWords, AffixMode mode) {
  std::size_t size = 0;
  ForEachBaseLine(
      keywords, affixWords, mode,
      [&size](std::string_view first, std::string_view separator, std::string_view second) {
        size += first.size() + separator.size() + second.size() + kLineEnd.size();
      });
  return size;
}

}  // namespace

void ReplaceAll(std::string_view text, std::string_view from, std::string_view to,
                std::string& rewritten) {
  rewritten.clear();
  if (from.empty()) {
    rewritten.append(text);
    return;
  }
  std::size_t position = 0;
  for (std::size_t match = text.find(from); match != std::string_view::npos;
       match = text.find(from, position)) {
    rewritten.append(text.substr(position, match - position)).append(to);
    position = match + from.size();
  }
  rewritten.append(text.substr(position));
}

std::optional<std::string> GenerateCombinations(std::span<const std::string> keywords,
                                                std::span<const std::string> affixWords,
                                                std::span<const Substitution> substitutions,
                                                AffixMode mode, MessageSink& sink) {
  // Each factor is at most 121, so the product cannot overflow.
  const std::size_t permutations =
      (substitutions.size() + 1) * (affixWords.size() + 1) * keywords.size();
  if (permutations >= kMaxPermutations) {
    sink.ShowError(std::string(kTooManyPermutationsMessage));
    return std::nullopt;
  }

  std::string working;
  working.reserve(BaseLinesSize(keywords, affixWords, mode));
  ForEachBaseLine(
      keywords, affixWords, mode,
      [&working](std::string_view first, std::string_view separator, std::string_view second) {
        working.append(first).append(separator).append(second).append(kLineEnd);
      });

  // Scratch strings reused for every candidate, so no line allocates.
  std::string candidate;
  std::string rewritten;
  for (const Substitution& substitution : substitutions) {
    // Cannot change any line, so it cannot add one.
    if (substitution.from.empty() || substitution.from == substitution.to) continue;
    ForEachBaseLine(
        keywords, affixWords, mode,
        [&](std::string_view first, std::string_view separator, std::string_view second) {
          candidate.assign(first).append(separator).append(second).append(kLineEnd);
          ReplaceAll(candidate, substitution.from, substitution.to, rewritten);
          if (rewritten != candidate) working.append(rewritten);
        });
  }
  return working;
}

}  // namespace tamberlo
