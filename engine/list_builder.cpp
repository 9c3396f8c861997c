#include "engine/list_builder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "engine/combinations.h"
#include "engine/input_parsing.h"
#include "engine/messages.h"
#include "engine/misspellings.h"
#include "engine/text.h"
#include "engine/typo_generator.h"
#include "engine/word_copy.h"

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

// Copies `size` bytes, a word at a time when both sides have the slack to
// spare before their limits.
void CopyLine(char* to, const char* toLimit, const char* from, const char* fromLimit,
              std::size_t size) {
  if (static_cast<std::size_t>(toLimit - to) < size + kWordCopySlack ||
      static_cast<std::size_t>(fromLimit - from) < size + kWordCopySlack) {
    std::memcpy(to, from, size);
    return;
  }
  CopyWords(to, std::string_view(from, size));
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

// Writes the block of `list`, whose lines all end in CR LF, at `to`, and
// returns its end; `limit` is where the block must end.
char* WriteDecoratedList(std::string_view list, char* to, const char* limit, char open,
                         char close) {
  const char* from = list.data();
  const char* const end = list.data() + list.size();
  while (from < end) {
    const char* lineEnd = FindLineEnd(from, end);
    const std::string_view line(from, static_cast<std::size_t>(lineEnd - from));
    if (lineEnd == end || static_cast<std::size_t>(limit - to) < line.size() + 4) return nullptr;
    to = WriteDecoratedLine(to, limit, line, end, false, open, close);
    from = lineEnd + kLineEnd.size();
  }
  return to;
}

void AppendMatchTypes(TextSize list, bool quoted, bool bracketed, std::string& out) {
  if (BlockCount(quoted, bracketed) == 0 || list.bytes == 0) return;
  if (WriteMatchTypes(list, quoted, bracketed, out)) return;
  list.lines = CountLineEnds(std::string_view(out).substr(0, list.bytes));
  WriteMatchTypes(list, quoted, bracketed, out);
}

// The one reserve of a build: the plain list (working list and typo lines)
// and both blocks decorated from it. With all typos the plain size is the
// pass's upper bound (its exact size on a list of ASCII lines); untouched
// reserved pages cost no memory. This is where
// a list beyond the host's memory budget is refused. The reserve holds
// kWordCopySlack bytes more, so sizing the string for word copies needs no
// copy.
void ReserveResult(const ListRequest& request, TextSize plain, std::string& result) {
  const std::size_t blocks = BlockCount(request.quoted, request.bracketed);
  const std::size_t size = plain.bytes + blocks * DecoratedBlockSize(plain);
  if (request.memoryBudget != 0 && size > request.memoryBudget) throw std::bad_alloc();
  result.reserve(size + kWordCopySlack);
}

TextSize operator+(TextSize a, TextSize b) { return {a.bytes + b.bytes, a.lines + b.lines}; }

std::string WorkingList(const Combinations& combinations) {
  std::string working;
  working.reserve(combinations.Size().bytes);
  combinations.AppendTo(working);
  return working;
}

// The all-typos pass writing both blocks as it goes, when it knows its size
// exactly: the result is sized once, the variants and their decorated copies
// go where they belong, and the working list's own decorated lines, in front
// of each block, come last, over the few bytes that the pass's word copies
// ran into. False, with the result holding the working list alone, when the
// working list is too short for that or a block did not come out at its size.
bool WriteAllTyposWithMatchTypes(const ListRequest& request, std::string_view working,
                                 TextSize workingSize, const AllTyposPass& typos,
                                 std::string& result) {
  if (working.size() < kWordCopySlack) return false;
  const TextSize plain = workingSize + typos.Bound();
  const std::size_t blockSize = DecoratedBlockSize(plain);
  const std::size_t workingBlock = DecoratedBlockSize(workingSize);
  const std::size_t total = plain.bytes + BlockCount(request.quoted, request.bracketed) * blockSize;
  result.resize(total + kWordCopySlack);
  char* const quotes = result.data() + plain.bytes;
  char* const brackets = request.quoted ? quotes + blockSize : quotes;
  MatchTypeStreams streams;
  streams.plainLimit = plain.bytes;
  if (request.quoted) streams.quotes = {quotes + workingBlock, quotes + blockSize, '"', '"'};
  if (request.bracketed)
    streams.brackets = {brackets + workingBlock, brackets + blockSize, '[', ']'};
  const std::size_t end = typos.WriteWithMatchTypes(result, working.size(), streams);
  bool complete = end == plain.bytes && !streams.overran &&
                  streams.quotes.at == streams.quotes.limit &&
                  streams.brackets.at == streams.brackets.limit;
  if (complete && request.quoted) {
    complete = WriteDecoratedList(working, quotes, quotes + workingBlock, '"', '"') ==
               quotes + workingBlock;
  }
  if (complete && request.bracketed) {
    complete = WriteDecoratedList(working, brackets, brackets + workingBlock, '[', ']') ==
               brackets + workingBlock;
  }
  result.resize(complete ? total : working.size());
  return complete;
}

// The plain list into `result`: the working list, then the lines of the typo
// pass that the options choose (all typos win over common typos). Each pass
// sees the whole working list. Returns the plain list's size, or nullopt when
// the match-type blocks have been written too.
std::optional<TextSize> AppendPlainList(const ListRequest& request,
                                        const Combinations& combinations, std::string& result,
                                        MessageSink& sink) {
  if (request.allTypos) {
    const std::string working = WorkingList(combinations);
    const AllTyposPass typos(working);
    ReserveResult(request, combinations.Size() + typos.Bound(), result);
    result.append(working);
    if (typos.Exact() && BlockCount(request.quoted, request.bracketed) != 0 &&
        WriteAllTyposWithMatchTypes(request, working, combinations.Size(), typos, result)) {
      return std::nullopt;
    }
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
  const std::optional<TextSize> plain = AppendPlainList(request, combinations, result, sink);
  if (plain) AppendMatchTypes(*plain, request.quoted, request.bracketed, result);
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
