#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

namespace detail {

constexpr void SetNeighbours(std::array<std::string_view, 128>& keys, char key,
                             std::string_view neighbours) {
  keys[static_cast<unsigned char>(key)] = neighbours;
}

constexpr std::array<std::string_view, 128> MakeNeighbourKeys() {
  std::array<std::string_view, 128> keys{};
  constexpr std::string_view kRows[][2] = {
      {"1", "2q"},     {"2", "1qw3"},   {"3", "2we4"},   {"4", "3er5"},   {"5", "4rt6"},
      {"6", "5ty7"},   {"7", "6yu8"},   {"8", "7ui9"},   {"9", "8io0"},   {"0", "9op"},
      {"q", "12wa"},   {"w", "qase32"}, {"e", "wsdr43"}, {"r", "edft54"}, {"t", "rfgy65"},
      {"y", "tghu76"}, {"u", "yhji87"}, {"i", "ujko98"}, {"o", "iklp09"}, {"p", "ol0"},
      {"a", "zswq"},   {"s", "azxdew"}, {"d", "sxcfre"}, {"f", "dcvgtr"}, {"g", "fvbhyt"},
      {"h", "gbnjuy"}, {"j", "hnmkiu"}, {"k", "jmloi"},  {"l", "kpo"},    {"z", "xsa"},
      {"x", "zcds"},   {"c", "xvfd"},   {"v", "cbgf"},   {"b", "vnhg"},   {"n", "bmjh"},
      {"m", "nkj"}};
  for (const auto& row : kRows) SetNeighbours(keys, row[0][0], row[1]);
  return keys;
}

}  // namespace detail

// The QWERTY neighbours of each key of the letter and digit block, indexed by
// ASCII code; empty for every other code. The order within an entry is the
// order in which its variants are made.
//   kNeighbourKeys['a']  ->  "zswq"
inline constexpr std::array<std::string_view, 128> kNeighbourKeys = detail::MakeNeighbourKeys();

// The variants of one line: at most kCapacity distinct strings in the order
// they were first offered, plus the line's lower-cased base split into
// characters. One store is reused line after line, so nothing here is freed
// between lines: entries live in one arena (each followed by CR LF, ready to
// be copied out in one piece) and an open-addressing table of offsets finds
// duplicates; starting a line only bumps the table's generation stamp.
class TypoList {
 public:
  static constexpr std::size_t kCapacity = 5000;

  TypoList();

  std::size_t size() const { return entryStarts_.size() - 1; }
  bool full() const { return size() == kCapacity; }
  // Entry i, without its CR LF.
  std::string_view operator[](std::size_t i) const;
  // Every entry in order, each followed by "\r\n".
  std::string_view Text() const { return arena_; }

  // The line's base as GenerateTypos set it, and its characters.
  std::string_view base() const { return base_; }
  std::size_t charCount() const { return charBounds_.size() - 1; }
  std::string_view CharAt(std::size_t j) const;
  std::size_t CharStart(std::size_t j) const { return charBounds_[j]; }

  // Empties the store and makes `line`, lower-cased, the base.
  void StartLine(std::string_view line);
  // Returns the arena's memory when one huge line has left it large.
  void ReleaseLargeBuffers();

 private:
  struct Slot {
    std::uint32_t stamp = 0;
    std::uint32_t entry = 0;
    std::uint64_t hash = 0;
  };
  // 5000 entries in 16384 slots keep probe runs short.
  static constexpr std::size_t kSlotCount = 16384;

  bool Insert(std::string_view candidate);
  // AddTypoCandidate for an offer known to differ from the base.
  bool OfferVariant(std::string_view variant);
  void NewGeneration();

  friend bool AddTypoCandidate(TypoList& list, std::string_view candidate, std::string_view base);
  friend void AddNeighbourKeyTypos(TypoList& list);
  friend void AddDroppedCharTypos(TypoList& list);
  friend void AddSwappedCharTypos(TypoList& list);
  friend void AddDoubledCharTypos(TypoList& list);

  std::string arena_;
  std::vector<std::size_t> entryStarts_;  // entry i starts at [i]; one more marks the end
  std::vector<Slot> slots_;
  std::uint32_t generation_ = 0;
  std::string base_;
  std::vector<std::size_t> charBounds_;
  std::string scratch_;  // each candidate is built here
};

// The store that MakeAllTypos and the one-argument overloads use, created at
// program start and reused by every build.
TypoList& SharedTypoList();

// Offers `candidate` to the list: kept unless it equals `base`, the list is
// full, or an equal entry is already held. Returns whether it was kept.
bool AddTypoCandidate(TypoList& list, std::string_view candidate, std::string_view base);
bool AddTypoCandidate(std::string_view candidate, std::string_view base);

// The four kinds of one-keystroke typo of the list's base, in this order, each
// over its positions from the first character. Positions are characters, so
// no variant splits a multi-byte character; only ASCII keys have neighbours.
void AddNeighbourKeyTypos(TypoList& list);  // a neighbouring key instead
void AddDroppedCharTypos(TypoList& list);   // a character left out
void AddSwappedCharTypos(TypoList& list);   // two neighbours exchanged
void AddDoubledCharTypos(TypoList& list);   // a character written twice

// Fills the list with the variants of `line`, all lower case.
//   "ab"  ->  zb sb wb qb av an ah ag b a ba aab abb
//   "aa"  ->  za sa wa qa az as aw aq a aaa
void GenerateTypos(std::string_view line, TypoList& list);
void GenerateTypos(std::string_view line);

// Every one-keystroke typo of every line of `listText`, each followed by
// CR LF; empty when the text has no non-blank line. Variants are unique
// within one line's group only.
//   "x\r\n-\r\n"  ->  "z\r\nc\r\nd\r\ns\r\n\r\nxx\r\n\r\n--\r\n"
std::string MakeAllTypos(std::string_view listText);

// Upper bounds on the text MakeAllTypos makes for `listText`, so a caller can
// reserve the whole result before the pass writes into it.
struct TypoTextBound {
  std::size_t bytes = 0;
  std::size_t lines = 0;
};
TypoTextBound AllTyposBound(std::string_view listText);

// MakeAllTypos appending straight into `out` (which must not hold
// `listText`); returns the number of lines appended. The pass's output is
// the largest part of a big list, so writing it once saves a copy of it.
std::size_t AppendAllTypos(std::string_view listText, std::string& out);

}  // namespace tamberlo
