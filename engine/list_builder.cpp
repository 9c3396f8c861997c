#include "engine/list_builder.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/block_writer.h"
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

// The end of the line that starts at `from`: its CR LF, or `end` when none
// follows. A bare LF belongs to its line.
const char* FindLineEnd(const char* from, const char* end) {
  for (const char* search = from; search < end;) {
    const auto* lf =
        static_cast<const char*>(std::memchr(search, '\n', static_cast<std::size_t>(end - search)));
    if (lf == nullptr) break;
    if (lf > from && lf[-1] == '\r') return lf - 1;
    search = lf + 1;
  }
  return end;
}

// Appends one decorated block of the first `listSize` bytes of `out` itself,
// never writing the character that is dropped, so a result reserved at its
// exact size never grows. The list is read through offsets, as the string
// may move if the reserve was short.
void AppendDecoratedBlock(std::size_t listStart, std::size_t listSize, char open, char close,
                          std::string& out) {
  BlockWriter writer(out);
  std::size_t from = listStart;
  const std::size_t listEnd = listStart + listSize;
  while (from < listEnd) {
    const char* line = writer.data() + from;
    const char* lineEnd = FindLineEnd(line, writer.data() + listEnd);
    const auto length = static_cast<std::size_t>(lineEnd - line);
    if (from + length == listEnd) {
      // The last line has no CR LF: its last character is the one dropped.
      char* to = writer.Room(length);
      to[0] = open;
      std::memcpy(to + 1, writer.data() + from, length - 1);
      writer.Commit(length);
      break;
    }
    char* to = writer.Room(length + 4);
    line = writer.data() + from;
    to[0] = open;
    std::memcpy(to + 1, line, length);
    to[length + 1] = close;
    to[length + 2] = '\r';
    to[length + 3] = '\n';
    writer.Commit(length + 4);
    from += length + kLineEnd.size();
  }
  writer.Finish();
}

// The quoted block, then the bracketed one, made from the plain list that
// `out` holds from `listStart` on.
void AppendMatchTypes(std::size_t listStart, bool quoted, bool bracketed, std::string& out) {
  const std::size_t listSize = out.size() - listStart;
  if (quoted) AppendDecoratedBlock(listStart, listSize, '"', '"', out);
  if (bracketed) AppendDecoratedBlock(listStart, listSize, '[', ']', out);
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
// sees the whole working list.
void AppendPlainList(const ListRequest& request, const Combinations& combinations,
                     std::string& result, MessageSink& sink) {
  if (request.allTypos) {
    const std::string working = WorkingList(combinations);
    const AllTyposPass typos(working);
    ReserveResult(request, combinations.Size() + typos.Bound(), result);
    result.append(working);
    typos.AppendTo(result);
  } else if (request.commonTypos) {
    const std::string working = WorkingList(combinations);
    const std::string dictionary = ReadMisspellingsDictionary(request.programDirectory, sink);
    const MisspellingPass typos(working, dictionary);
    ReserveResult(request, combinations.Size() + typos.Size(), result);
    result.append(working);
    typos.AppendTo(result);
  } else {
    ReserveResult(request, combinations.Size(), result);
    combinations.AppendTo(result);
  }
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
  const Combinations combinations(*keywords, *affixWords, *substitutions, request.affixMode);

  std::string result;
  AppendPlainList(request, combinations, result, sink);
  AppendMatchTypes(0, request.quoted, request.bracketed, result);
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
  AppendMatchTypes(0, quoted, bracketed, blocks);
  blocks.erase(0, workingList.size());
  return blocks;
}

}  // namespace tamberlo
