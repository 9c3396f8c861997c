#pragma once

// Mixing any number of word groups, as keyword mixers do: one line for each
// choice of one word from every group, in group order.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace tamberlo {

// Word groups that would mix more lines than this stop the build; this many
// pass. The memory budget usually stops a mix well before it.
inline constexpr std::size_t kMaxMixedLines = 100'000'000;

// One group's choices, views into `text`: each non-blank line trimmed, in
// order, and the empty word "no word here" once, where the group's first
// blank line between words stands. Blank lines before the first word and
// after the last count too; a text that is only blank gives no choice.
//   "cheap\n\nbudget\n"  ->  {"cheap", "", "budget"}
//   "\nhotel"            ->  {"", "hotel"}
//   "hotel\n"            ->  {"hotel"}
std::vector<std::string_view> ParseWordGroup(std::string_view text);

// The mixed lines of `groups`: the first group's choice changes slowest, the
// last group's fastest; the words of a line are joined by one space, an
// empty word adds nothing, and a line of only empty words is left out. Every
// line ends in `lineEnd`. The groups must outlive the object.
//   {"cheap", ""}, {"hotel"}, {"berlin", "munich"}
//       ->  "cheap hotel berlin\r\ncheap hotel munich\r\nhotel berlin\r\nhotel munich\r\n"
class WordMix {
 public:
  explicit WordMix(std::span<const std::vector<std::string_view>> groups,
                   std::string_view lineEnd = kLineEnd);

  // Lines and bytes of the mix, or nullopt when they would not fit in a
  // size_t (which is always beyond kMaxMixedLines).
  std::optional<TextSize> Size() const { return size_; }
  // Appends the mix to `out`; `lines`, when given, gets a view of each line
  // (without its line end) into `out`, which must already have the room
  // reserved so that it does not move.
  void AppendTo(ListText& out, std::vector<std::string_view>* lines = nullptr) const;

 private:
  std::span<const std::vector<std::string_view>> groups_;
  std::string_view lineEnd_;
  std::optional<TextSize> size_;
};

}  // namespace tamberlo
