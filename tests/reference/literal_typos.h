#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::reference {

// The engine's character bounds and typo lower-casing, returned by value, for
// the tests of those two. The literal generator below has its own.
std::vector<std::size_t> CharBounds(std::string_view text);
std::string LowerCased(std::string_view text);

// The typo store as first designed: 5000 string slots and a count, with each
// candidate compared against every held entry in turn. Slow by design; it is
// the yardstick the fast generator is checked and timed against.
struct LiteralTypoList {
  static constexpr std::size_t kCapacity = 5000;
  std::vector<std::string> slots = std::vector<std::string>(kCapacity);
  std::size_t count = 0;
};

void LiteralAddTypoCandidate(LiteralTypoList& list, const std::string& candidate,
                             const std::string& base);

// Every position of every step, each candidate built from scratch and
// offered, with no shortcut for runs or for a full list. The keyboard table,
// the character split and the case fold are its own, written from the rules.
void LiteralGenerateTypos(std::string_view line, LiteralTypoList& list);

// The held entries, in order.
std::vector<std::string> LiteralTypos(std::string_view line);

// One store reused line after line, like the program's.
std::string LiteralMakeAllTypos(std::string_view listText);

}  // namespace tamberlo::reference
