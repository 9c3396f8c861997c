#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "engine/affix_mode.h"
#include "engine/input_parsing.h"
#include "engine/message_sink.h"

namespace tamberlo {

// A build whose (substitutions + 1) x (affix words + 1) x keywords reaches
// this is refused; one less passes. "Prefix and Append" still counts one
// affix slot although it emits both.
inline constexpr std::size_t kMaxPermutations = 10'000;

// The working list: every keyword, then (unless AppendOnly) each affix word
// before each keyword, then (unless PrefixOnly) each keyword before each affix
// word; then the same lines again rewritten by each substitution in turn, a
// rewritten line kept only when it changed. Every line ends in CR LF; nothing
// is de-duplicated. Returns nullopt, after showing why, when the permutation
// limit is reached.
//   {"hotel"}, {"cheap"}, {}, PrefixAndAppend
//       ->  "hotel\r\ncheap hotel\r\nhotel cheap\r\n"
std::optional<std::string> GenerateCombinations(std::span<const std::string> keywords,
                                                std::span<const std::string> affixWords,
                                                std::span<const Substitution> substitutions,
                                                AffixMode mode, MessageSink& sink);

// Writes `text` with every occurrence of `from` replaced by `to` into
// `rewritten`, scanning left to right without overlap and never searching
// inserted text again. An empty `from` changes nothing.
//   "aaa", "aa", "b"  ->  "ba"
void ReplaceAll(std::string_view text, std::string_view from, std::string_view to,
                std::string& rewritten);

}  // namespace tamberlo
