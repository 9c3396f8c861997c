#pragma once

// Where each line of a finished list comes from, for a host that groups the
// list (into ad groups, say) by its seeds, affix words or match types.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tamberlo {

// Where the affix word of a line stands.
enum class AffixSide : std::uint8_t { None, Before, After };

// How a line was made from its seed and affix word.
enum class LineKind : std::uint8_t { AsBuilt, Substitution, Misspelling, Typo };

// The block a line is in: the plain list, the quoted or the bracketed copy.
enum class LineMatch : std::uint8_t { Broad, Phrase, Exact };

inline constexpr std::uint16_t kNoAffixWord = 0xFFFF;

// One line's origin: indexes into the seeds and affix words as the build
// parsed them (BuildOutcome::seeds, ::affixWords).
//   keywords "hotel", affix "cheap", PrefixAndAppend, quoted:
//   "cheap hotel"    ->  {seed 0, word 0, Before, AsBuilt, Broad}
//   "\"hotel\""      ->  {seed 0, kNoAffixWord, None, AsBuilt, Phrase}
struct LineOrigin {
  std::uint16_t seed = 0;
  std::uint16_t word = kNoAffixWord;
  AffixSide side = AffixSide::None;
  LineKind kind = LineKind::AsBuilt;
  LineMatch match = LineMatch::Broad;
  std::uint8_t unused = 0;
};
static_assert(sizeof(LineOrigin) == 8 && std::is_trivially_copyable_v<LineOrigin>,
              "eight bytes a line");

// The origins of a whole list, held in the list's own shape rather than one
// per line: the working lines' origins, how many variants each gave (they
// follow the working lines, in order) and which match-type blocks repeat all
// of it. So it takes a few bytes per working line, nothing per variant or
// block line. Reading the lines in order costs a step each; a read elsewhere
// searches. Not for two threads at once (it remembers where it read last).
//   working {o1, o2}, variants {1, 0}, quoted
//       ->  size 6: o1, o2, o1 (Typo), o1 (Phrase), o2 (Phrase), o1 (Typo, Phrase)
class LineOrigins {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  LineOrigin operator[](std::size_t line) const;

  // For the build: the working lines' origins; then the variants each gave,
  // of one kind; then the blocks; then, after a trim, the lines kept.
  std::vector<LineOrigin>& Working() { return working_; }
  void SetVariants(const std::vector<std::uint32_t>& variantsPerLine, LineKind kind);
  void SetBlocks(bool quoted, bool bracketed);
  void KeepFirst(std::size_t lines) { size_ = lines < size_ ? lines : size_; }

 private:
  std::size_t PlainSize() const { return working_.size() + variants_; }
  LineOrigin PlainOrigin(std::size_t line) const;

  std::vector<LineOrigin> working_;
  // variantStarts_[i]: where working line i's variants start among all of
  // them; one more entry at the end.
  std::vector<std::uint64_t> variantStarts_;
  std::size_t variants_ = 0;
  LineKind variantKind_ = LineKind::Typo;
  std::array<LineMatch, 3> matches_{LineMatch::Broad, LineMatch::Broad, LineMatch::Broad};
  std::size_t blocks_ = 1;
  std::size_t size_ = 0;
  mutable std::size_t lastSource_ = 0;  // the working line of the last variant read
};

inline void LineOrigins::SetVariants(const std::vector<std::uint32_t>& variantsPerLine,
                                     LineKind kind) {
  variantKind_ = kind;
  variantStarts_.assign(1, 0);
  for (std::size_t line = 0; line < working_.size(); ++line) {
    const std::uint32_t count = line < variantsPerLine.size() ? variantsPerLine[line] : 0;
    variantStarts_.push_back(variantStarts_.back() + count);
  }
  variants_ = static_cast<std::size_t>(variantStarts_.back());
  size_ = PlainSize() * blocks_;
}

inline void LineOrigins::SetBlocks(bool quoted, bool bracketed) {
  blocks_ = 1;
  if (quoted) matches_[blocks_++] = LineMatch::Phrase;
  if (bracketed) matches_[blocks_++] = LineMatch::Exact;
  size_ = PlainSize() * blocks_;
}

inline LineOrigin LineOrigins::PlainOrigin(std::size_t line) const {
  if (line < working_.size()) return working_[line];
  const std::uint64_t variant = line - working_.size();
  // In order, the next variant is of the same working line or a later one.
  std::size_t source = lastSource_;
  if (source + 1 >= variantStarts_.size() || variant < variantStarts_[source]) source = 0;
  while (variant >= variantStarts_[source + 1]) {
    if (variant - variantStarts_[source + 1] > 64) {
      source = static_cast<std::size_t>(
          std::upper_bound(variantStarts_.begin(), variantStarts_.end(), variant) -
          variantStarts_.begin() - 1);
      break;
    }
    ++source;
  }
  lastSource_ = source;
  LineOrigin origin = working_[source];
  origin.kind = variantKind_;
  return origin;
}

inline LineOrigin LineOrigins::operator[](std::size_t line) const {
  const std::size_t plain = PlainSize();
  const std::size_t block = line / plain;
  LineOrigin origin = PlainOrigin(line - block * plain);
  origin.match = matches_[block];
  return origin;
}

}  // namespace tamberlo
