#pragma once

// Where each line of a finished list comes from, for a host that groups the
// list (into ad groups, say) by its seeds, affix words or match types.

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

// The origins of a whole list. The match-type blocks repeat the plain lines
// in order, so only the plain lines' origins are held: 8 bytes a plain line,
// a third of that a line when both blocks are made.
//   plain {o1, o2}, quoted  ->  size 4: o1, o2, o1 (Phrase), o2 (Phrase)
class LineOrigins {
 public:
  std::size_t size() const { return plain_.size() * blocks_; }
  bool empty() const { return plain_.empty(); }
  LineOrigin operator[](std::size_t line) const {
    const std::size_t block = line / plain_.size();
    LineOrigin origin = plain_[line - block * plain_.size()];
    origin.match = matches_[block];
    return origin;
  }

  // For the build: the plain lines' origins, then which blocks follow.
  std::vector<LineOrigin>& Plain() { return plain_; }
  void SetBlocks(bool quoted, bool bracketed) {
    blocks_ = 1;
    if (quoted) matches_[blocks_++] = LineMatch::Phrase;
    if (bracketed) matches_[blocks_++] = LineMatch::Exact;
  }

 private:
  std::vector<LineOrigin> plain_;
  std::array<LineMatch, 3> matches_{LineMatch::Broad, LineMatch::Broad, LineMatch::Broad};
  std::size_t blocks_ = 1;
};

}  // namespace tamberlo
