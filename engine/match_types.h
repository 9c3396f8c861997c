#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/text.h"
#include "engine/word_copy.h"

namespace tamberlo {

// The match-type blocks that follow the plain list: the phrase-match block
// (each line in double quotes), then the exact-match block (each line in
// square brackets). Every line of a block is written by WriteDecoratedLine,
// whether the blocks are made from the finished plain list (AppendMatchTypes)
// or by the all-typos pass as it makes each variant.

// One block's size: the plain list with two marks more on every line.
//   {"a\r\nbc\r\n", 2 lines}  ->  12, the size of "\"a\"\r\n\"bc\"\r\n"
inline std::size_t DecoratedBlockSize(TextSize list) { return list.bytes + 2 * list.lines; }

inline std::size_t BlockCount(bool quoted, bool bracketed) {
  return static_cast<std::size_t>(quoted) + static_cast<std::size_t>(bracketed);
}

// A block being written at `at`, which moves on, up to `limit`, its lines
// ending as the plain list's do.
struct MatchTypeBlock {
  char* at = nullptr;  // nullptr: this block is not made
  char* limit = nullptr;
  char open = 0;
  char close = 0;
  LineBreak lineBreak = LineBreak::CrLf;
};

// The blocks a request asks for, laid out one after the other from `start`,
// each `blockSize` bytes, their lines ending with `lineBreak`; a block not
// asked for is left null.
struct MatchTypeBlocks {
  MatchTypeBlock quotes;
  MatchTypeBlock brackets;
};
MatchTypeBlocks LayOutBlocks(char* start, std::size_t blockSize, bool quoted, bool bracketed,
                             LineBreak lineBreak = LineBreak::CrLf);

// Writes `line` (without its line end) between the block's marks, then the
// block's line end, and moves the block on; false, writing nothing, when that
// does not fit before its limit. With `wordCopy` the line is copied a word at
// a time: the caller owns kWordCopySlack bytes past the line and past the
// block's limit.
//   "a b" in the quotes block  ->  "\"a b\"\r\n"  (LF: "\"a b\"\n")
// The line break is a parameter of the template, so that the passes' inner
// loops, which know it, pay nothing for it; the block's own must be the same.
template <LineBreak kBreak>
inline bool WriteDecoratedLineEndedBy(MatchTypeBlock& block, std::string_view line, bool wordCopy) {
  constexpr std::size_t kLineEndSize = LineEndOf(kBreak).size();
  if (static_cast<std::size_t>(block.limit - block.at) < line.size() + 2 + kLineEndSize) {
    return false;
  }
  char* to = block.at;
  *to++ = block.open;
  if (wordCopy) {
    CopyWords(to, line);
  } else {
    std::memcpy(to, line.data(), line.size());
  }
  to += line.size();
  *to++ = block.close;
  if constexpr (kBreak == LineBreak::CrLf) *to++ = '\r';
  *to++ = '\n';
  block.at = to;
  return true;
}

inline bool WriteDecoratedLine(MatchTypeBlock& block, std::string_view line, bool wordCopy) {
  return block.lineBreak == LineBreak::Lf
             ? WriteDecoratedLineEndedBy<LineBreak::Lf>(block, line, wordCopy)
             : WriteDecoratedLineEndedBy<LineBreak::CrLf>(block, line, wordCopy);
}

// Appends both blocks of the plain list that `out` holds, whose size is
// `list` (lines each followed by the line end of `lineBreak`, except perhaps
// the last, which is then decorated without its last character and gets no
// line end), in one pass over it.
//   "a\r\nb c\r\n", quoted  ->  "a\r\nb c\r\n\"a\"\r\n\"b c\"\r\n"
//   "a\nb c\n", quoted, LF    ->  "a\nb c\n\"a\"\n\"b c\"\n"
void AppendMatchTypes(TextSize list, bool quoted, bool bracketed, ListText& out,
                      LineBreak lineBreak = LineBreak::CrLf);

// Writes the block of `list`, lines each followed by the block's line end,
// from the block's `at` on, which must leave exactly room for it; false when
// it does not.
bool WriteDecoratedList(std::string_view list, MatchTypeBlock& block);

}  // namespace tamberlo
