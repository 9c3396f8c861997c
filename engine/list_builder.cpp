#include "engine/list_builder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/combinations.h"
#include "engine/input_parsing.h"
#include "engine/messages.h"
#include "engine/misspellings.h"
#include "engine/text.h"
#include "engine/typo_generator.h"

namespace tamberlo {

namespace {

std::size_t CountLineEnds(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(kLineEnd); at != std::string_view::npos;
       at = text.find(kLineEnd, at + kLineEnd.size())) {
    ++count;
  }
  return count;
}

// One decorated block is the list with `open` in front, every CR LF turned
// into close CR LF open, and the last character dropped: |list| + 2 bytes per
// line end, exactly.
std::size_t DecoratedBlockSize(TextSize list) { return list.bytes + 2 * list.lines; }

std::size_t BlockCount(bool quoted, bool bracketed) {
  return static_cast<std::size_t>(quoted) + static_cast<std::size_t>(bracketed);
}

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

// The end of the line that starts at `from`: its CR LF, or `end` when none
// follows. A bare LF belongs to its line.
const char* FindLineEnd(const char* from, const char* end) {
  for (const char* search = from; search < end;) {
    const char* lf = FindLineFeed(search, end);
    if (lf == end) break;
    if (lf > from && lf[-1] == '\r') return lf - 1;
    search = lf + 1;
  }
  return end;
}

// Copies `size` bytes. Lines are short and there are millions of them, so
// when both sides have room to spare it copies whole words, running on past
// the line into bytes that are read but not used, or written and later
// overwritten, instead of calling the library once per line.
void CopyLine(char* to, const char* toLimit, const char* from, const char* fromLimit,
              std::size_t size) {
  if (static_cast<std::size_t>(toLimit - to) < size + 8 ||
      static_cast<std::size_t>(fromLimit - from) < size + 8) {
    std::memcpy(to, from, size);
    return;
  }
  for (std::size_t i = 0; i < size; i += 8) std::memcpy(to + i, from + i, 8);
}

// Writes one line of a block at `to`: open, the line, and, unless it is the
// last line (which has no CR LF), close and CR LF; returns the end. `limit`
// is the end of the block and `listEnd` the end of the plain list.
char* WriteDecoratedLine(char* to, const char* limit, std::string_view line, const char* listEnd,
                         bool last, char open, char close) {
  *to++ = open;
  if (last) {
    // The last character is the one dropped.
    std::memcpy(to, line.data(), line.size() - 1);
    return to + line.size() - 1;
  }
  CopyLine(to, limit, line.data(), listEnd, line.size());
  to += line.size();
  *to++ = close;
  *to++ = '\r';
  *to++ = '\n';
  return to;
}

// Writes both blocks of the plain list that `out` holds, in one pass over it:
// the quoted block and the bracketed one side by side, each at its own place,
// known up front from the list's size and line ends. False, with `out` cut
// back to the plain list, when `list` does not describe the list, which only
// a miscount could cause: each block must end exactly where the next starts.
bool WriteMatchTypes(TextSize list, bool quoted, bool bracketed, std::string& out) {
  const std::size_t blockSize = DecoratedBlockSize(list);
  out.resize(list.bytes + BlockCount(quoted, bracketed) * blockSize);
  const char* from = out.data();
  const char* const end = out.data() + list.bytes;
  char* quotes = out.data() + list.bytes;
  char* const quotesEnd = quoted ? quotes + blockSize : quotes;
  char* brackets = quotesEnd;
  char* const bracketsEnd = bracketed ? brackets + blockSize : brackets;
  while (from < end) {
    const char* lineEnd = FindLineEnd(from, end);
    const std::string_view line(from, static_cast<std::size_t>(lineEnd - from));
    const bool last = lineEnd == end;
    const std::size_t decorated = line.size() + (last ? 0 : 4);
    if (quoted) {
      if (static_cast<std::size_t>(quotesEnd - quotes) < decorated) break;
      quotes = WriteDecoratedLine(quotes, quotesEnd, line, end, last, '"', '"');
    }
    if (bracketed) {
      if (static_cast<std::size_t>(bracketsEnd - brackets) < decorated) break;
      brackets = WriteDecoratedLine(brackets, bracketsEnd, line, end, last, '[', ']');
    }
    from = last ? end : lineEnd + kLineEnd.size();
  }
  if (from == end && quotes == quotesEnd && brackets == bracketsEnd) return true;
  out.resize(list.bytes);
  return false;
}

void AppendMatchTypes(TextSize list, bool quoted, bool bracketed, std::string& out) {
  if (BlockCount(quoted, bracketed) == 0 || list.bytes == 0) return;
  if (WriteMatchTypes(list, quoted, bracketed, out)) return;
  list.lines = CountLineEnds(std::string_view(out).substr(0, list.bytes));
  WriteMatchTypes(list, quoted, bracketed, out);
}

// The one reserve of a build: the plain list (working list and typo lines)
// and both blocks decorated from it. With all typos the plain size is the
// pass's upper bound; untouched reserved pages cost no memory. This is where
// a list beyond the host's memory budget is refused.
void ReserveResult(const ListRequest& request, TextSize plain, std::string& result) {
  const std::size_t blocks = BlockCount(request.quoted, request.bracketed);
  const std::size_t size = plain.bytes + blocks * DecoratedBlockSize(plain);
  if (request.memoryBudget != 0 && size > request.memoryBudget) throw std::bad_alloc();
  result.reserve(size);
}

TextSize operator+(TextSize a, TextSize b) { return {a.bytes + b.bytes, a.lines + b.lines}; }

std::string WorkingList(const Combinations& combinations) {
  std::string working;
  working.reserve(combinations.Size().bytes);
  combinations.AppendTo(working);
  return working;
}

// The plain list into `result`: the working list, then the lines of the typo
// pass that the options choose (all typos win over common typos). Each pass
// sees the whole working list. Returns the plain list's size.
TextSize AppendPlainList(const ListRequest& request, const Combinations& combinations,
                         std::string& result, MessageSink& sink) {
  if (request.allTypos) {
    const std::string working = WorkingList(combinations);
    const AllTyposPass typos(working);
    ReserveResult(request, combinations.Size() + typos.Bound(), result);
    result.append(working);
    return combinations.Size() + typos.AppendTo(result);
  }
  if (request.commonTypos) {
    const std::string working = WorkingList(combinations);
    const std::string dictionary = ReadMisspellingsDictionary(request.programDirectory, sink);
    const MisspellingPass typos(working, dictionary);
    const TextSize plain = combinations.Size() + typos.Size();
    ReserveResult(request, plain, result);
    result.append(working);
    typos.AppendTo(result);
    return plain;
  }
  ReserveResult(request, combinations.Size(), result);
  combinations.AppendTo(result);
  return combinations.Size();
}

BuildOutcome Build(const ListRequest& request, MessageSink& sink) {
  const auto keywords = ParseKeywords(request.keywordsText, sink);
  if (!keywords) return {};
  const auto affixWords = ParseAffixWords(request.affixText, sink);
  if (!affixWords) return {};
  const auto substitutions = ParseSubstitutions(request.substitutionsText, sink);
  if (!substitutions) return {};
  if (!WithinPermutationLimit(keywords->size(), affixWords->size(), substitutions->size(), sink)) {
    return {};
  }
  if (request.beforeListIsMade) request.beforeListIsMade();
  const Combinations combinations(*keywords, *affixWords, *substitutions, request.affixMode);

  std::string result;
  const TextSize plain = AppendPlainList(request, combinations, result, sink);
  AppendMatchTypes(plain, request.quoted, request.bracketed, result);
  result.resize(TrimRight(result).size());
  return {true, std::move(result)};
}

}  // namespace

BuildOutcome BuildList(const ListRequest& request, MessageSink& sink) {
  try {
    return Build(request, sink);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // The failed build's buffers are gone by now, so the message can be shown.
  try {
    sink.ShowError(kNotEnoughMemoryMessage);
  } catch (const std::bad_alloc&) {
  }
  return {};
}

std::string DecorateMatchTypes(std::string_view workingList, bool quoted, bool bracketed) {
  const TextSize list{workingList.size(), CountLineEnds(workingList)};
  std::string blocks;
  blocks.reserve(workingList.size() + BlockCount(quoted, bracketed) * DecoratedBlockSize(list));
  blocks.append(workingList);
  AppendMatchTypes(list, quoted, bracketed, blocks);
  blocks.erase(0, workingList.size());
  return blocks;
}

}  // namespace tamberlo
