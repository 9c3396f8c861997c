#include "engine/match_types.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace tamberlo {

namespace {

// The first LF in [from, end), or `end`: eight bytes a step, since the plain
// list holds millions of short lines and a library call per line costs more
// than the scan.
const char* FindLineFeed(const char* from, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  while (end - from >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, from, sizeof word);
    word ^= kOnes * '\n';
    // The lowest byte flagged is the first zero byte, that is the first LF.
    const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
    if (zeros != 0) return from + std::countr_zero(zeros) / 8;
    from += 8;
  }
  while (from < end && *from != '\n') ++from;
  return from;
}

// The end of the line that starts at `from`: its line end, or `end` when
// none follows. With CR LF line ends a bare LF belongs to its line.
template <LineBreak kBreak>
const char* FindLineEnd(const char* from, const char* end) {
  if constexpr (kBreak == LineBreak::Lf) return FindLineFeed(from, end);
  for (const char* search = from; search < end;) {
    const char* lf = FindLineFeed(search, end);
    if (lf == end) break;
    if (lf > from && lf[-1] == '\r') return lf - 1;
    search = lf + 1;
  }
  return end;
}

// Whether `line` can be copied a word at a time into `block`: both the plain
// list after the line and the block after its end have the slack to spare.
bool CanCopyWords(const MatchTypeBlock& block, std::string_view line, const char* listEnd) {
  const std::size_t room = line.size() + kWordCopySlack;
  return static_cast<std::size_t>(block.limit - block.at) >= 1 + room &&
         static_cast<std::size_t>(listEnd - line.data()) >= room;
}

// The last line of a list that does not end in CR LF: the open mark, then the
// line without its last character, the one a decorated block drops.
bool WriteLastLine(MatchTypeBlock& block, std::string_view line) {
  if (static_cast<std::size_t>(block.limit - block.at) < line.size()) return false;
  *block.at++ = block.open;
  std::memcpy(block.at, line.data(), line.size() - 1);
  block.at += line.size() - 1;
  return true;
}

template <LineBreak kBreak>
bool WriteLine(MatchTypeBlock& block, std::string_view line, const char* listEnd, bool last) {
  if (block.at == nullptr) return true;
  if (last) return WriteLastLine(block, line);
  return WriteDecoratedLineEndedBy<kBreak>(block, line, CanCopyWords(block, line, listEnd));
}

// AppendMatchTypes' pass with the line break fixed when compiled.
template <LineBreak kBreak>
bool WriteBlocksOf(std::string_view list, MatchTypeBlocks& blocks) {
  const char* from = list.data();
  const char* const end = list.data() + list.size();
  bool fits = true;
  while (from < end && fits) {
    const char* lineEnd = FindLineEnd<kBreak>(from, end);
    const std::string_view line(from, static_cast<std::size_t>(lineEnd - from));
    const bool last = lineEnd == end;
    fits = WriteLine<kBreak>(blocks.quotes, line, end, last) &&
           WriteLine<kBreak>(blocks.brackets, line, end, last);
    from = last ? end : lineEnd + LineEndOf(kBreak).size();
  }
  return fits;
}

template <LineBreak kBreak>
bool WriteDecoratedListEndedBy(std::string_view list, MatchTypeBlock& block) {
  const char* from = list.data();
  const char* const end = list.data() + list.size();
  while (from < end) {
    const char* lineEnd = FindLineEnd<kBreak>(from, end);
    const std::string_view line(from, static_cast<std::size_t>(lineEnd - from));
    if (lineEnd == end ||
        !WriteDecoratedLineEndedBy<kBreak>(block, line, CanCopyWords(block, line, end))) {
      return false;
    }
    from = lineEnd + LineEndOf(kBreak).size();
  }
  return block.at == block.limit;
}

}  // namespace

MatchTypeBlocks LayOutBlocks(char* start, std::size_t blockSize, bool quoted, bool bracketed,
                             LineBreak lineBreak) {
  MatchTypeBlocks blocks;
  char* at = start;
  if (quoted) {
    blocks.quotes = {at, at + blockSize, '"', '"', lineBreak};
    at += blockSize;
  }
  if (bracketed) blocks.brackets = {at, at + blockSize, '[', ']', lineBreak};
  return blocks;
}

// The quoted block and the bracketed one are written side by side, each at
// its own place, known up front from the list's size and line ends.
void AppendMatchTypes(TextSize list, bool quoted, bool bracketed, ListText& out,
                      LineBreak lineBreak) {
  if (BlockCount(quoted, bracketed) == 0 || list.bytes == 0) return;
  const std::size_t blockSize = DecoratedBlockSize(list);
  out.resize(list.bytes + BlockCount(quoted, bracketed) * blockSize);
  MatchTypeBlocks blocks =
      LayOutBlocks(out.data() + list.bytes, blockSize, quoted, bracketed, lineBreak);
  const std::string_view plain(out.data(), list.bytes);
  [[maybe_unused]] const bool fits = lineBreak == LineBreak::Lf
                                         ? WriteBlocksOf<LineBreak::Lf>(plain, blocks)
                                         : WriteBlocksOf<LineBreak::CrLf>(plain, blocks);
  // `list` counts the lines the list was made of, and none of them holds its
  // line end, so each block ends exactly where the next starts.
  assert(fits && blocks.quotes.at == blocks.quotes.limit &&
         blocks.brackets.at == blocks.brackets.limit);
}

bool WriteDecoratedList(std::string_view list, MatchTypeBlock& block) {
  return block.lineBreak == LineBreak::Lf ? WriteDecoratedListEndedBy<LineBreak::Lf>(list, block)
                                          : WriteDecoratedListEndedBy<LineBreak::CrLf>(list, block);
}

}  // namespace tamberlo
