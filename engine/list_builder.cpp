#include "engine/list_builder.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "engine/combinations.h"
#include "engine/input_parsing.h"
#include "engine/match_types.h"
#include "engine/messages.h"
#include "engine/misspellings.h"
#include "engine/text.h"
#include "engine/typo_generator.h"
#include "engine/word_copy.h"
#include "engine/word_groups.h"

namespace tamberlo {

namespace {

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

// The fast path of all typos with match types: when the pass knows its size
// exactly, the result is sized once, the variants and their decorated copies
// go where they belong as the pass makes them, and the working list's own
// decorated lines, in front of each block, come last, over the few bytes that
// the pass's word copies ran into. So the working list must be at least
// kWordCopySlack bytes long.
bool DecoratesAsItGoes(const ListRequest& request, std::string_view working,
                       const AllTyposPass& typos) {
  return typos.Exact() && BlockCount(request.quoted, request.bracketed) != 0 &&
         working.size() >= kWordCopySlack;
}

void WriteAllTyposDecoratingAsItGoes(const ListRequest& request, std::string_view working,
                                     TextSize workingSize, const AllTyposPass& typos,
                                     std::string& result,
                                     std::vector<std::uint32_t>* variantsPerLine) {
  const TextSize plain = workingSize + typos.Bound();
  const std::size_t blockSize = DecoratedBlockSize(plain);
  const std::size_t workingBlock = DecoratedBlockSize(workingSize);
  const std::size_t total = plain.bytes + BlockCount(request.quoted, request.bracketed) * blockSize;
  result.resize(total + kWordCopySlack);
  MatchTypeBlocks ahead =
      LayOutBlocks(result.data() + plain.bytes, blockSize, request.quoted, request.bracketed);
  MatchTypeBlocks front = ahead;
  for (MatchTypeBlock* block : {&ahead.quotes, &ahead.brackets}) {
    if (block->at != nullptr) block->at += workingBlock;
  }
  for (MatchTypeBlock* block : {&front.quotes, &front.brackets}) {
    if (block->at != nullptr) block->limit = block->at + workingBlock;
  }
  MatchTypeStreams streams{ahead, plain.bytes};
  [[maybe_unused]] const std::size_t end =
      typos.WriteWithMatchTypes(result, working.size(), streams, variantsPerLine);
  [[maybe_unused]] bool complete = end == plain.bytes && !streams.overran &&
                                   streams.blocks.quotes.at == streams.blocks.quotes.limit &&
                                   streams.blocks.brackets.at == streams.blocks.brackets.limit;
  for (MatchTypeBlock* block : {&front.quotes, &front.brackets}) {
    if (block->at != nullptr) complete = WriteDecoratedList(working, *block) && complete;
  }
  // The pass counted exactly what it writes, so every block comes out at its size.
  assert(complete);
  result.resize(total);
}

// The typo pass the options ask for: the classic four with all typos, and
// whatever kinds are chosen besides.
TypoOptions TypoOptionsOf(const ListRequest& request) {
  return {(request.allTypos ? kClassicTypos : TypoKinds{}) | request.typoKinds, request.keyboard};
}

bool RunsTypoPass(const ListRequest& request) {
  return request.allTypos || request.typoKinds.Any();
}

// The list into `result`: the working list, then the lines of the typo pass
// that the options choose (all typos win over common typos), then the
// match-type blocks of all of it. Each pass sees the whole working list.
// With `origins`, one per plain line written (the blocks repeat them).
void AppendList(const ListRequest& request, const Combinations& combinations, std::string& result,
                MessageSink& sink, LineOrigins* origins) {
  TextSize plain;
  std::vector<std::uint32_t> variantsPerLine;
  std::vector<std::uint32_t>* const counts = origins != nullptr ? &variantsPerLine : nullptr;
  const std::size_t workingLines = combinations.Size().lines;
  if (origins != nullptr) {
    origins->Working().reserve(workingLines);
    combinations.AppendOrigins(origins->Working());
  }
  if (RunsTypoPass(request)) {
    const std::string working = WorkingList(combinations);
    const AllTyposPass typos(working, TypoOptionsOf(request));
    // Sized once, as the list is: 8 bytes a line, never twice that.
    ReserveResult(request, combinations.Size() + typos.Bound(), result);
    result.append(working);
    if (DecoratesAsItGoes(request, working, typos)) {
      WriteAllTyposDecoratingAsItGoes(request, working, combinations.Size(), typos, result, counts);
      if (origins != nullptr) {
        origins->SetVariants(variantsPerLine, LineKind::Typo);
      }
      return;
    }
    plain = combinations.Size() + typos.AppendTo(result, counts);
    if (origins != nullptr) {
      origins->SetVariants(variantsPerLine, LineKind::Typo);
    }
  } else if (request.commonTypos) {
    const std::string working = WorkingList(combinations);
    // The data file is held beside the list, within the same budget.
    const std::string dictionary =
        ReadMisspellingsDictionary(request.programDirectory, sink, request.memoryBudget);
    const MisspellingPass typos(working, dictionary);
    plain = combinations.Size() + typos.Size();
    ReserveResult(request, plain, result);
    result.append(working);
    typos.AppendTo(result, counts);
    if (origins != nullptr) {
      origins->SetVariants(variantsPerLine, LineKind::Misspelling);
    }
  } else {
    plain = combinations.Size();
    ReserveResult(request, plain, result);
    combinations.AppendTo(result);
  }
  AppendMatchTypes(plain, request.quoted, request.bracketed, result);
}

// The trim at the end can take empty lines (typos of one-character lines)
// off the end of a list without blocks (a block's lines are never empty),
// and their origins with them. Every line ended in CR LF before the trim, so
// the line ends it took tell how many lines went.
void TrimOrigins(std::string_view untrimmed, std::size_t kept, LineOrigins& origins) {
  if (kept == 0) {
    origins.KeepFirst(0);
    return;
  }
  const std::string_view removed = untrimmed.substr(kept);
  const auto ends = static_cast<std::size_t>(std::count(removed.begin(), removed.end(), '\n'));
  origins.KeepFirst(origins.size() + 1 - std::min(ends, origins.size()));
}

// The groups' choices, or nullopt once an empty group has been shown.
std::optional<std::vector<std::vector<std::string_view>>> ParseWordGroups(
    const ListRequest& request, MessageSink& sink) {
  std::vector<std::vector<std::string_view>> groups;
  for (const std::string& text : request.groupTexts) {
    groups.push_back(ParseWordGroup(text));
    if (groups.back().empty()) {
      sink.ShowError(EmptyWordGroupMessage(groups.size()));
      return std::nullopt;
    }
  }
  return groups;
}

// The bytes a mix holds while the passes after it read it as their keywords:
// its text, a view of each line, and the substitutions' count of matches of
// each line. Refused, as the list itself is, when they leave no room in the
// budget; otherwise the budget that is left for the list.
std::size_t BudgetBesideMix(const ListRequest& request, TextSize mix, std::size_t substitutions) {
  // At most kMaxMixedLines lines of at most 16 + 120 x 4 bytes: no overflow.
  const std::size_t perLine = sizeof(std::string_view) + substitutions * sizeof(std::uint32_t);
  const std::size_t held = mix.bytes + mix.lines * perLine;
  if (request.memoryBudget == 0) return 0;
  if (held >= request.memoryBudget) throw std::bad_alloc();
  return request.memoryBudget - held;
}

// The list from word groups: the mix is the working list's keywords, with no
// affix words, and substitutions, typos and match types follow as in the
// classic build. A mix that nothing rewrites or adds to is written straight
// into the result.
BuildOutcome BuildFromWordGroups(const ListRequest& request, MessageSink& sink) {
  const auto groups = ParseWordGroups(request, sink);
  if (!groups) return {};
  const auto substitutions = ParseSubstitutions(request.substitutionsText, sink);
  if (!substitutions) return {};
  const WordMix mix(*groups);
  if (!mix.Size() || mix.Size()->lines > kMaxMixedLines) {
    sink.ShowError(kTooManyMixedLinesMessage);
    return {};
  }
  const TextSize mixSize = *mix.Size();
  if (request.beforeListIsMade) request.beforeListIsMade();

  std::string result;
  if (substitutions->empty() && !RunsTypoPass(request) && !request.commonTypos) {
    ReserveResult(request, mixSize, result);
    mix.AppendTo(result);
    AppendMatchTypes(mixSize, request.quoted, request.bracketed, result);
  } else {
    ListRequest rest;
    rest.quoted = request.quoted;
    rest.bracketed = request.bracketed;
    rest.commonTypos = request.commonTypos;
    rest.allTypos = request.allTypos;
    rest.typoKinds = request.typoKinds;
    rest.keyboard = request.keyboard;
    rest.programDirectory = request.programDirectory;
    rest.memoryBudget = BudgetBesideMix(request, mixSize, substitutions->size());
    std::string mixed;
    mixed.reserve(mixSize.bytes);
    std::vector<std::string_view> lines;
    lines.reserve(mixSize.lines);
    mix.AppendTo(mixed, &lines);
    const Combinations combinations(lines, {}, *substitutions, PrefixAndAppend);
    AppendList(rest, combinations, result, sink, nullptr);
  }
  result.resize(TrimRight(result).size());
  return {true, std::move(result)};
}

BuildOutcome Build(const ListRequest& request, MessageSink& sink) {
  if (!request.groupTexts.empty()) return BuildFromWordGroups(request, sink);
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

  BuildOutcome outcome;
  outcome.created = true;
  std::string& result = outcome.listText;
  AppendList(request, combinations, result, sink, request.withOrigins ? &outcome.origins : nullptr);
  const std::size_t kept = TrimRight(result).size();
  if (request.withOrigins) {
    outcome.origins.SetBlocks(request.quoted, request.bracketed);
    if (BlockCount(request.quoted, request.bracketed) == 0) {
      TrimOrigins(result, kept, outcome.origins);
    }
  }
  result.resize(kept);
  if (request.withOrigins) {
    outcome.seeds.assign(keywords->begin(), keywords->end());
    outcome.affixWords.assign(affixWords->begin(), affixWords->end());
  }
  return outcome;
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

}  // namespace tamberlo
