#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/block_writer.h"
#include "engine/keyboard_layouts.h"
#include "engine/match_types.h"
#include "engine/text.h"
#include "engine/typo_options.h"
#include "engine/word_copy.h"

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
// they were first offered. Entries are written, each followed by the line end
// (CR LF unless the store is made for LF), where the line's variants go (the
// pass's result, or the list's own text), and a duplicate table of offsets
// into that text finds repeats, so a variant is written once and never copied
// again. One store is reused line after line; starting a line only bumps the
// table's generation stamp. A store serves one thread at a time; each
// all-typos pass makes its own.
class TypoList {
 public:
  static constexpr std::size_t kCapacity = 5000;

  explicit TypoList(LineBreak lineBreak = LineBreak::CrLf);
  TypoList(const TypoList&) = delete;
  TypoList& operator=(const TypoList&) = delete;

  std::size_t size() const { return entryEnds_.size(); }
  bool full() const { return size() == kCapacity; }
  // Entry i, without its line end.
  std::string_view operator[](std::size_t i) const;
  // Every entry in order, each followed by the line end ("\r\n" or "\n").
  std::string_view Text() const;
  // The line's lower-cased base, as StartLine set it.
  std::string_view base() const;
  std::string_view lineEnd() const { return lineEnd_; }

  // Empties the list and makes `line`, lower-cased, the base.
  void StartLine(std::string_view line);
  // Where later lines' entries go: after what `writer` has written, or, with
  // nullptr (the default), into the list's own text.
  void WriteInto(BlockWriter* writer);

 private:
  struct Slot {
    std::uint32_t stamp = 0;
    std::uint32_t entry = 0;
    std::uint64_t hash = 0;
  };
  // 5000 entries in 16384 slots keep probe runs short.
  static constexpr std::size_t kSlotCount = 16384;

  // Keeps the `size` bytes at writer_->Room() as the next entry unless one
  // like them is held; the caller has already checked the base and the cap.
  bool InsertWritten(std::size_t size);
  void NewGeneration();

  friend bool AddTypoCandidate(TypoList& list, std::string_view candidate, std::string_view base);
  friend void GenerateTypos(std::string_view line, TypoList& list);

  // The same with the kinds and keyboard of `options`, in this order: a
  // neighbouring key instead, a character left out, two exchanged, one written
  // twice, a space left out, a neighbouring key added before and then after
  // each character, another vowel (a, e, i, o, u) for each vowel. The cap and
  // the duplicate rules are those of the classic pass, over all kinds at once;
  // with the default options the variants are exactly GenerateTypos'.
  //   "hotel", {missingSpace, insertedKey} on US QWERTY  ->  ghotel hgotel ... hotrel ...
  //   "a b", {missingSpace}                             ->  ab
  void GenerateTypos(std::string_view line, TypoList& list, const TypoOptions& options);
  friend void GenerateTypos(std::string_view line, TypoList& list, const TypoOptions& options);

  ListText ownText_;
  BlockWriter ownWriter_;
  BlockWriter* writer_;
  std::string_view lineEnd_;
  std::size_t lineStart_ = 0;           // where the line's entries start in the writer's text
  std::vector<std::size_t> entryEnds_;  // entry i ends at [i], its line end included
  std::vector<Slot> slots_;
  std::uint32_t generation_ = 1;
  std::string baseRow_;  // the base followed by the line end
  std::vector<std::size_t> charBounds_;
};

// Offers `candidate` to the list: kept unless it equals `base`, the list is
// full, or an equal entry is already held. Returns whether it was kept.
bool AddTypoCandidate(TypoList& list, std::string_view candidate, std::string_view base);

// Fills the list with the variants of `line`, all lower case, in this order:
// a neighbouring key instead (only ASCII keys have neighbours), a character
// left out, two neighbours exchanged, a character written twice, each over
// its positions from the first character. Positions are characters, so no
// variant splits a multi-byte character.
//   "ab"  ->  zb sb wb qb av an ah ag b a ba aab abb
//   "aa"  ->  za sa wa qa az as aw aq a aaa
void GenerateTypos(std::string_view line, TypoList& list);

// The same with the kinds and keyboard of `options`, in this order: a
// neighbouring key instead, a character left out, two exchanged, one written
// twice, a space left out, a neighbouring key added before and then after
// each character, another vowel (a, e, i, o, u) for each vowel. The cap and
// the duplicate rules are those of the classic pass, over all kinds at once;
// with the default options the variants are exactly GenerateTypos'.
//   "hotel", {missingSpace, insertedKey} on US QWERTY  ->  ghotel hgotel ... hotrel ...
//   "a b", {missingSpace}                             ->  ab
void GenerateTypos(std::string_view line, TypoList& list, const TypoOptions& options);

// The match-type blocks that the all-typos pass writes beside the plain list,
// each variant again as it is made, and where the variants themselves must
// end; `overran` is set, and what did not fit left out, when a variant did
// not fit before a limit.
struct MatchTypeStreams {
  MatchTypeBlocks blocks;
  std::size_t plainLimit = 0;
  bool overran = false;
};

// The all-typos pass over a list text: every one-keystroke typo of every
// line, each followed by the line end of `lineBreak`, the lines' groups in
// order. Variants are unique within one line's group only. `listText` (lines
// ending in CR LF or LF) must outlive the pass.
//   "x\r\n-\r\n"  ->  AppendTo "z\r\nc\r\nd\r\ns\r\n\r\nxx\r\n\r\n--\r\n"
class AllTyposPass {
 public:
  // Any kinds on any keyboard: ASCII lines are counted exactly and written
  // without the duplicate table, as the classic pass always was; other lines
  // go through the table.
  explicit AllTyposPass(std::string_view listText, TypoOptions options = {},
                        LineBreak lineBreak = LineBreak::CrLf);
  // An upper bound on what AppendTo writes, so the caller can reserve it;
  // exactly what it writes when Exact().
  TextSize Bound() const { return bound_; }
  // When every line is ASCII no variant is dropped as a repeat, so the size
  // is counted without writing anything.
  bool Exact() const { return exact_; }
  // Appends the variants to `out` (which must not hold the list text) and
  // returns what it wrote. Writing straight into the caller's result saves a
  // copy of the largest part of a big list.
  // With `variantsPerLine`, also how many variants each line gave, in order.
  TextSize AppendTo(ListText& out, std::vector<std::uint32_t>* variantsPerLine = nullptr) const;
  // Only when Exact(): writes the variants at `start` of `out`, which is
  // already sized to hold them and kWordCopySlack bytes more, and each one
  // again through `streams`, so the match-type blocks need no second pass over
  // the variants. The variants' writes, and each stream's, may run up to
  // kWordCopySlack bytes past their limits, into bytes the caller writes
  // later. Returns the end of the variants.
  std::size_t WriteWithMatchTypes(ListText& out, std::size_t start, MatchTypeStreams& streams,
                                  std::vector<std::uint32_t>* variantsPerLine = nullptr) const;

 private:
  std::vector<std::string_view> lines_;
  TypoOptions options_;
  LineBreak lineBreak_;
  TextSize bound_;
  bool exact_ = false;
};

}  // namespace tamberlo
