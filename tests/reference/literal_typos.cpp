#include "tests/reference/literal_typos.h"

#include "engine/input_parsing.h"
#include "engine/typo_generator.h"
#include "engine/utf8.h"

namespace tamberlo::reference {

namespace {

LiteralTypoList theLiteralTypoList;

struct Chars {
  std::string text;
  std::vector<std::size_t> bounds;

  std::size_t count() const { return bounds.size() - 1; }
  std::string before(std::size_t j) const { return text.substr(0, bounds[j]); }
  std::string at(std::size_t j) const { return text.substr(bounds[j], bounds[j + 1] - bounds[j]); }
  std::string after(std::size_t j) const { return text.substr(bounds[j + 1]); }
};

}  // namespace

std::vector<std::size_t> CharBounds(std::string_view text) {
  std::vector<std::size_t> bounds;
  SplitChars(text, bounds);
  return bounds;
}

std::string LowerCased(std::string_view text) {
  std::string out;
  LowerCaseCp1252Letters(text, out);
  return out;
}

void LiteralAddTypoCandidate(LiteralTypoList& list, const std::string& candidate,
                             const std::string& base) {
  if (candidate == base) return;
  if (list.count == LiteralTypoList::kCapacity) return;
  for (std::size_t i = 0; i < list.count; ++i) {
    if (list.slots[i] == candidate) return;
  }
  list.slots[list.count] = candidate;
  ++list.count;
}

void LiteralGenerateTypos(std::string_view line, LiteralTypoList& list) {
  list.count = 0;
  Chars base;
  base.text = LowerCased(line);
  base.bounds = CharBounds(base.text);
  const std::size_t n = base.count();

  for (std::size_t j = 0; j < n; ++j) {
    const std::string key = base.at(j);
    if (key.size() != 1) continue;
    const auto code = static_cast<unsigned char>(key[0]);
    if (code >= kNeighbourKeys.size()) continue;
    for (const char neighbour : kNeighbourKeys[code]) {
      LiteralAddTypoCandidate(list, base.before(j) + neighbour + base.after(j), base.text);
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    LiteralAddTypoCandidate(list, base.before(j) + base.after(j), base.text);
  }
  for (std::size_t j = 0; j + 1 < n; ++j) {
    LiteralAddTypoCandidate(list, base.before(j) + base.at(j + 1) + base.at(j) + base.after(j + 1),
                            base.text);
  }
  for (std::size_t j = 0; j < n; ++j) {
    LiteralAddTypoCandidate(list, base.before(j) + base.at(j) + base.at(j) + base.after(j),
                            base.text);
  }
}

std::vector<std::string> LiteralTypos(std::string_view line) {
  LiteralTypoList list;
  LiteralGenerateTypos(line, list);
  return {list.slots.begin(), list.slots.begin() + static_cast<std::ptrdiff_t>(list.count)};
}

std::string LiteralMakeAllTypos(std::string_view listText) {
  std::string result;
  for (const std::string_view line : SplitLines(listText)) {
    LiteralGenerateTypos(line, theLiteralTypoList);
    for (std::size_t i = 0; i < theLiteralTypoList.count; ++i) {
      result += theLiteralTypoList.slots[i];
      result += "\r\n";
    }
  }
  return result;
}

}  // namespace tamberlo::reference
