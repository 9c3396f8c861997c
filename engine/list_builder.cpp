#include "engine/list_builder.h"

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
std::size_t DecoratedBlockSize(std::size_t listSize, std::size_t lineEnds) {
  return listSize + 2 * lineEnds;
}

// Appends one decorated block to `out` without ever writing the character that
// is dropped, so a result reserved at its exact size never grows.
void AppendDecoratedBlock(std::string_view list, char open, char close, std::string& out) {
  std::size_t start = 0;
  for (std::size_t at = list.find(kLineEnd); at != std::string_view::npos;
       at = list.find(kLineEnd, start)) {
    out.push_back(open);
    out.append(list.substr(start, at - start));
    out.push_back(close);
    out.append(kLineEnd);
    start = at + kLineEnd.size();
  }
  const std::string_view tail = list.substr(start);
  if (!tail.empty()) {
    out.push_back(open);
    out.append(tail.substr(0, tail.size() - 1));
  }
}

void AppendMatchTypes(std::string_view list, bool quoted, bool bracketed, std::string& out) {
  if (quoted) AppendDecoratedBlock(list, '"', '"', out);
  if (bracketed) AppendDecoratedBlock(list, '[', ']', out);
}

// The result is reserved once, at its exact size or its upper bound; that is
// where a list beyond the host's memory budget is refused.
void ReserveResult(std::string& result, std::size_t size, std::size_t memoryBudget) {
  if (memoryBudget != 0 && size > memoryBudget) throw std::bad_alloc();
  result.reserve(size);
}

// Frees the buffer, which assigning an empty string need not do.
void Release(std::string& text) { std::string().swap(text); }

BuildOutcome Build(const ListRequest& request, MessageSink& sink) {
  const auto keywords = ParseKeywords(request.keywordsText, sink);
  if (!keywords) return {};
  const auto affixWords = ParseAffixWords(request.affixText, sink);
  if (!affixWords) return {};
  const auto substitutions = ParseSubstitutions(request.substitutionsText, sink);
  if (!substitutions) return {};

  std::optional<std::string> working =
      GenerateCombinations(*keywords, *affixWords, *substitutions, request.affixMode, sink);
  if (!working) return {};

  // The list can be hundreds of megabytes, so the result is reserved once for
  // all of it: the plain list (working list and typo lines) is written into
  // it, then both blocks are decorated from its own prefix. With all typos
  // the reserve rests on the pass's upper bounds; untouched reserved pages
  // cost no memory.
  const std::size_t blockCount =
      static_cast<std::size_t>(request.quoted) + static_cast<std::size_t>(request.bracketed);
  std::string result;
  std::size_t lineEnds = CountLineEnds(*working);
  if (request.allTypos) {
    const TypoTextBound bound = AllTyposBound(*working);
    const std::size_t plainBound = working->size() + bound.bytes;
    ReserveResult(result,
                  plainBound + blockCount * DecoratedBlockSize(plainBound, lineEnds + bound.lines),
                  request.memoryBudget);
    result.append(*working);
    lineEnds += AppendAllTypos(*working, result);
  } else {
    std::string typos;
    if (request.commonTypos) typos = MakeCommonTypos(*working, request.programDirectory, sink);
    const std::size_t plainSize = working->size() + typos.size();
    lineEnds += CountLineEnds(typos);
    ReserveResult(result, plainSize + blockCount * DecoratedBlockSize(plainSize, lineEnds),
                  request.memoryBudget);
    result.append(*working).append(typos);
  }
  Release(*working);
  const std::size_t plainSize = result.size();
  const std::size_t finalSize = plainSize + blockCount * DecoratedBlockSize(plainSize, lineEnds);
  if (result.capacity() < finalSize) result.reserve(finalSize);

  // Safe to read through: the reserve above means these appends never
  // reallocate, and they only write past the prefix.
  const std::string_view plain(result.data(), plainSize);
  AppendMatchTypes(plain, request.quoted, request.bracketed, result);

  result.resize(TrimRight(result).size());
  return {true, std::move(result)};
}

}  // namespace

BuildOutcome BuildList(ListRequest request, MessageSink& sink) {
  try {
    return Build(request, sink);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // The failed build's buffers are gone by now, so the message can be made.
  try {
    sink.ShowError(std::string(kNotEnoughMemoryMessage));
  } catch (const std::bad_alloc&) {
  }
  return {};
}

std::string DecorateMatchTypes(std::string_view workingList, bool quoted, bool bracketed) {
  const std::size_t lineEnds = CountLineEnds(workingList);
  const std::size_t blockSize = DecoratedBlockSize(workingList.size(), lineEnds);
  std::string blocks;
  blocks.reserve((static_cast<std::size_t>(quoted) + static_cast<std::size_t>(bracketed)) *
                 blockSize);
  AppendMatchTypes(workingList, quoted, bracketed, blocks);
  return blocks;
}

}  // namespace tamberlo
