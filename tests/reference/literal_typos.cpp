#include "tests/reference/literal_typos.h"

#include <cstdint>
#include <utility>

#include "engine/input_parsing.h"
#include "engine/utf8.h"

namespace tamberlo::reference {

namespace {

LiteralTypoList theLiteralTypoList;

// The rules of a typo, written out here rather than taken from the engine,
// so that a fault in the engine's keyboard table, character split or case
// fold shows up as a difference instead of being shared.

// The QWERTY letter and digit block: each key with its neighbours, in the
// order their variants are made.
constexpr std::pair<char, std::string_view> kNeighbours[] = {
    {'1', "2q"},     {'2', "1qw3"},   {'3', "2we4"},   {'4', "3er5"},   {'5', "4rt6"},
    {'6', "5ty7"},   {'7', "6yu8"},   {'8', "7ui9"},   {'9', "8io0"},   {'0', "9op"},
    {'q', "12wa"},   {'w', "qase32"}, {'e', "wsdr43"}, {'r', "edft54"}, {'t', "rfgy65"},
    {'y', "tghu76"}, {'u', "yhji87"}, {'i', "ujko98"}, {'o', "iklp09"}, {'p', "ol0"},
    {'a', "zswq"},   {'s', "azxdew"}, {'d', "sxcfre"}, {'f', "dcvgtr"}, {'g', "fvbhyt"},
    {'h', "gbnjuy"}, {'j', "hnmkiu"}, {'k', "jmloi"},  {'l', "kpo"},    {'z', "xsa"},
    {'x', "zcds"},   {'c', "xvfd"},   {'v', "cbgf"},   {'b', "vnhg"},   {'n', "bmjh"},
    {'m', "nkj"},
};

std::string_view NeighboursOf(std::string_view character) {
  if (character.size() != 1) return {};
  for (const auto& [key, neighbours] : kNeighbours) {
    if (key == character[0]) return neighbours;
  }
  return {};
}

// The well-formed UTF-8 sequence at the front of `text`, decoded the plain
// way; length 0 when none starts there (overlong forms, surrogates and code
// points above U+10FFFF are not well formed).
struct Decoded {
  std::size_t length = 0;
  char32_t codePoint = 0;
};

Decoded DecodeFront(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  char32_t codePoint = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if ((byte & 0xC0) != 0x80) return {};
    codePoint = (codePoint << 6) | (byte & 0x3FU);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
      codePoint > 0x10FFFF) {
    return {};
  }
  return {length, codePoint};
}

// Only the characters the fold maps are encoded again, all below U+0800.
std::string EncodeTwoBytesAtMost(char32_t codePoint) {
  if (codePoint < 0x80) return std::string(1, static_cast<char>(codePoint));
  return {static_cast<char>(0xC0 | (codePoint >> 6)), static_cast<char>(0x80 | (codePoint & 0x3F))};
}

// The fold of a typo base: A-Z, the Latin-1 capitals U+00C0 to U+00DE but
// the multiplication sign U+00D7, and U+0152, U+0160, U+0178, U+017D (the
// capitals of Windows-1252's extra letters) go to their small forms.
char32_t LowerForTypos(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (c == 0x152 || c == 0x160 || c == 0x17D) return c + 1;
  if (c == 0x178) return 0xFF;
  return c;
}

// Each well-formed sequence is one character, any other byte one of its own;
// the fold leaves the other bytes as they are.
struct Chars {
  std::string text;
  std::vector<std::size_t> bounds;

  explicit Chars(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size()) {
      bounds.push_back(text.size());
      const Decoded decoded = DecodeFront(line.substr(at));
      if (decoded.length == 0) {
        text.push_back(line[at]);
        ++at;
        continue;
      }
      const char32_t lower = LowerForTypos(decoded.codePoint);
      text += lower == decoded.codePoint ? std::string(line.substr(at, decoded.length))
                                         : EncodeTwoBytesAtMost(lower);
      at += decoded.length;
    }
    bounds.push_back(text.size());
  }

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
  const Chars base(line);
  const std::size_t n = base.count();

  for (std::size_t j = 0; j < n; ++j) {
    for (const char neighbour : NeighboursOf(base.at(j))) {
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
