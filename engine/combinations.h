#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/affix_mode.h"
#include "engine/input_parsing.h"
#include "engine/line_origin.h"
#include "engine/message_sink.h"
#include "engine/text.h"

namespace tamberlo {

// A build whose (substitutions + 1) x (affix words + 1) x keywords reaches
// this is refused; one less passes. "Prefix and Append" still counts one
// affix slot although it emits both.
inline constexpr std::size_t kMaxPermutations = 10'000;

// False, after showing why, when the three lists make kMaxPermutations or more.
bool WithinPermutationLimit(std::size_t keywords, std::size_t affixWords, std::size_t substitutions,
                            MessageSink& sink);

// The working list: every keyword, then (unless AppendOnly) each affix word
// before each keyword, then (unless PrefixOnly) each keyword before each affix
// word; then the same lines again rewritten by each substitution in turn, a
// rewritten line kept only when it changed. Every line ends in `lineEnd`;
// nothing is de-duplicated. Made in two steps, so that a caller can size its string
// exactly before the list is written into it: every substitution's matches
// are counted once, up front. The lists must outlive the object, and must be
// within the permutation limit (WithinPermutationLimit).
//   {"hotel"}, {"cheap"}, {}, PrefixAndAppend
//       ->  Size() {33, 3}, AppendTo "hotel\r\ncheap hotel\r\nhotel cheap\r\n"
class Combinations {
 public:
  Combinations(std::span<const std::string_view> keywords,
               std::span<const std::string_view> affixWords,
               std::span<const Substitution> substitutions, AffixMode mode,
               std::string_view lineEnd = kLineEnd);
  TextSize Size() const { return size_; }
  void AppendTo(ListText& out) const;
  // One origin per line AppendTo writes, in the same order.
  void AppendOrigins(std::vector<LineOrigin>& origins) const;

 private:
  std::span<const std::string_view> keywords_;
  std::span<const std::string_view> affixWords_;
  std::span<const Substitution> substitutions_;
  AffixMode mode_;
  std::string_view lineEnd_;
  std::size_t baseLines_ = 0;
  // Per substitution, then per base line: how many times it matches.
  std::vector<std::uint32_t> matches_;
  TextSize size_;
};

// Writes `text` with every occurrence of `from` replaced by `to` into
// `rewritten`, scanning left to right without overlap and never searching
// inserted text again. An empty `from` changes nothing. Time is linear in
// the text whatever the two strings hold.
//   "aaa", "aa", "b"  ->  "ba"
void ReplaceAll(std::string_view text, std::string_view from, std::string_view to,
                std::string& rewritten);

}  // namespace tamberlo
