#include "engine/list_builder.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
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
void ReserveResult(const ListRequest& request, TextSize plain, ListText& result) {
  const std::size_t blocks = BlockCount(request.quoted, request.bracketed);
  const std::size_t size = plain.bytes + blocks * DecoratedBlockSize(plain);
  result.reserve(size + kWordCopySlack);
}

TextSize operator+(TextSize a, TextSize b) { return {a.bytes + b.bytes, a.lines + b.lines}; }

ListText WorkingList(const Combinations& combinations) {
  ListText working;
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
                                     ListText& result,
                                     std::vector<std::uint32_t>* variantsPerLine) {
  const TextSize plain = workingSize + typos.Bound();
  const std::size_t blockSize = DecoratedBlockSize(plain);
  const std::size_t workingBlock = DecoratedBlockSize(workingSize);
  const std::size_t total = plain.bytes + BlockCount(request.quoted, request.bracketed) * blockSize;
  result.resize(total + kWordCopySlack);
  MatchTypeBlocks ahead = LayOutBlocks(result.data() + plain.bytes, blockSize, request.quoted,
                                       request.bracketed, request.lineBreak);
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

// In place: each CR LF pair becomes LF; a lone CR stays. The runs between
// CRs move with memmove, which beats a byte loop several times.
//   "a\r\nb\rc\r\r\n"  ->  "a\nb\rc\r\n"
void MakeLineFeedsOfCrLf(ListText& text) {
  char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t kept = 0;
  std::size_t at = 0;
  while (at < size) {
    const void* found = std::memchr(data + at, '\r', size - at);
    const std::size_t cr =
        found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (kept != at) std::memmove(data + kept, data + at, cr - at);
    kept += cr - at;
    if (cr == size) break;
    if (cr + 1 == size || data[cr + 1] != '\n') data[kept++] = '\r';
    at = cr + 1;
  }
  text.resize(kept);
}

// The common-typos list with LF line ends when a misspelling holds a bare LF
// (a data file that mixes line ends): the match-type blocks could not tell
// its lines apart by their LFs, so the list is made with CR LF line ends,
// where a bare LF stays inside its line, and its CR LF pairs are made LF at
// the end. It is sized for CR LF, an upper bound. `working` has LF line ends
// and no other LF. Returns the plain list's size with CR LF line ends.
TextSize AppendMisspellingsThroughCrLf(const ListRequest& request, std::string_view working,
                                       TextSize workingSize, std::string_view dictionary,
                                       ListText& result, std::vector<std::uint32_t>* counts) {
  ListText crLfWorking;
  crLfWorking.reserve(working.size() + workingSize.lines);
  for (const char c : working) {
    if (c == '\n') crLfWorking.push_back('\r');
    crLfWorking.push_back(c);
  }
  const MisspellingPass typos(crLfWorking, dictionary, kLineEnd);
  const TextSize plain = TextSize{crLfWorking.size(), workingSize.lines} + typos.Size();
  ReserveResult(request, plain, result);
  result.append(crLfWorking);
  typos.AppendTo(result, counts);
  AppendMatchTypes(plain, request.quoted, request.bracketed, result, LineBreak::CrLf);
  MakeLineFeedsOfCrLf(result);
  return plain;
}

// The list into `result`: the working list, then the lines of the typo pass
// that the options choose (all typos win over common typos), then the
// match-type blocks of all of it. Each pass sees the whole working list.
// With `origins`, one per plain line written (the blocks repeat them).
// Returns the number of lines written, which each pass knows as it sizes
// them.
std::size_t AppendList(const ListRequest& request, const Combinations& combinations,
                       ListText& result, MessageSink& sink, LineOrigins* origins) {
  TextSize plain;
  const std::size_t copies = 1 + BlockCount(request.quoted, request.bracketed);
  std::vector<std::uint32_t> variantsPerLine;
  std::vector<std::uint32_t>* const counts = origins != nullptr ? &variantsPerLine : nullptr;
  const std::size_t workingLines = combinations.Size().lines;
  const std::string_view lineEnd = LineEndOf(request.lineBreak);
  if (origins != nullptr) {
    origins->Working().reserve(workingLines);
    combinations.AppendOrigins(origins->Working());
  }
  if (RunsTypoPass(request)) {
    const ListText working = WorkingList(combinations);
    const AllTyposPass typos(working, TypoOptionsOf(request), request.lineBreak);
    // Sized once, as the list is: 8 bytes a line, never twice that.
    ReserveResult(request, combinations.Size() + typos.Bound(), result);
    result.append(working);
    if (DecoratesAsItGoes(request, working, typos)) {
      WriteAllTyposDecoratingAsItGoes(request, working, combinations.Size(), typos, result, counts);
      if (origins != nullptr) {
        origins->SetVariants(variantsPerLine, LineKind::Typo);
      }
      return (combinations.Size() + typos.Bound()).lines * copies;
    }
    plain = combinations.Size() + typos.AppendTo(result, counts);
    if (origins != nullptr) {
      origins->SetVariants(variantsPerLine, LineKind::Typo);
    }
  } else if (request.commonTypos) {
    const ListText working = WorkingList(combinations);
    // The data file is held beside the list, within the same budget.
    const std::string dictionary =
        ReadMisspellingsDictionary(request.programDirectory, sink, request.memoryBudget);
    const MisspellingPass typos(working, dictionary, lineEnd);
    if (request.lineBreak == LineBreak::Lf && copies > 1 && typos.VariantsHoldLineFeeds()) {
      plain = AppendMisspellingsThroughCrLf(request, working, combinations.Size(), dictionary,
                                            result, counts);
      if (origins != nullptr) origins->SetVariants(variantsPerLine, LineKind::Misspelling);
      return plain.lines * copies;
    }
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
  AppendMatchTypes(plain, request.quoted, request.bracketed, result, request.lineBreak);
  return plain.lines * copies;
}

// The trim at the end can take empty lines (typos of one-character lines)
// off the end of a list without blocks (a block's lines are never empty),
// and their origins with them. Every line ended in an LF (alone or after a
// CR) before the trim, so the line ends it took tell how many lines went.
void TrimOrigins(std::string_view untrimmed, std::size_t kept, LineOrigins& origins) {
  if (kept == 0) {
    origins.KeepFirst(0);
    return;
  }
  const std::string_view removed = untrimmed.substr(kept);
  const auto ends = static_cast<std::size_t>(std::count(removed.begin(), removed.end(), '\n'));
  origins.KeepFirst(origins.size() + 1 - std::min(ends, origins.size()));
}

// Lends the host's storage to the list's string: its room is asked for once,
// and never freed here, since the storage owns its pages.
class StorageResource final : public std::pmr::memory_resource {
 public:
  // `cap`: the most bytes the room may take beside what the build holds, 0
  // for the storage's own say alone.
  StorageResource(ListStorage& storage, std::size_t cap) : storage_(storage), cap_(cap) {}
  bool used() const { return used_; }

 private:
  void* do_allocate(std::size_t bytes, std::size_t /*alignment*/) override {
    // A second request would be a growth that the one reserve missed.
    if (used_ || (cap_ != 0 && bytes > cap_)) throw std::bad_alloc();
    char* room = storage_.Allocate(bytes);
    if (room == nullptr) throw std::bad_alloc();
    used_ = true;
    return room;
  }
  void do_deallocate(void* /*p*/, std::size_t /*bytes*/, std::size_t /*alignment*/) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  ListStorage& storage_;
  std::size_t cap_;
  bool used_ = false;
};

// The keywords left of `lines` lines, each of which ended in its line end,
// once the trim has kept the first `kept` bytes: the trim takes the last line
// end, and every empty line after the last keyword with its own.
std::uint64_t KeywordsKept(std::string_view untrimmed, std::size_t kept, std::size_t lines) {
  if (kept == 0) return 0;
  const std::string_view removed = untrimmed.substr(kept);
  const auto ends = static_cast<std::size_t>(std::count(removed.begin(), removed.end(), '\n'));
  return lines + 1 - std::min(ends, lines + 1);
}

// The list that `fill` writes (returning how many lines, each ended in its
// line end) into the request's storage, or onto the heap within its budget,
// trimmed; its size and keywords, and with `classicOrigins` the origins'
// blocks and trim, into `outcome`. `cap` as for StorageResource.
template <typename Fill>
void WriteList(const ListRequest& request, std::size_t cap, bool classicOrigins,
               BuildOutcome& outcome, Fill fill) {
  StringListStorage heap(request.memoryBudget);
  ListStorage& storage = request.storage != nullptr ? *request.storage : heap;
  std::size_t kept = 0;
  {
    StorageResource resource(storage, cap);
    ListText result(&resource);
    const std::size_t lines = fill(result);
    kept = TrimRight(result).size();
    outcome.keywordCount = KeywordsKept(result, kept, lines);
    if (classicOrigins) {
      outcome.origins.SetBlocks(request.quoted, request.bracketed);
      if (BlockCount(request.quoted, request.bracketed) == 0) {
        TrimOrigins(result, kept, outcome.origins);
      }
    }
    // A list short enough for the string's own buffer never asked for room.
    if (!resource.used()) {
      char* room = storage.Allocate(kept);
      if (room == nullptr) throw std::bad_alloc();
      std::memcpy(room, result.data(), kept);
    }
  }
  storage.Shrink(kept);
  outcome.created = true;
  outcome.listBytes = kept;
  if (request.storage == nullptr) outcome.listText = std::move(heap.text);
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
  const std::string_view lineEnd = LineEndOf(request.lineBreak);
  const WordMix mix(*groups, lineEnd);
  if (!mix.Size() || mix.Size()->lines > kMaxMixedLines) {
    sink.ShowError(kTooManyMixedLinesMessage);
    return {};
  }
  const TextSize mixSize = *mix.Size();
  if (request.beforeListIsMade) request.beforeListIsMade();

  BuildOutcome outcome;
  const std::size_t copies = 1 + BlockCount(request.quoted, request.bracketed);
  if (substitutions->empty() && !RunsTypoPass(request) && !request.commonTypos) {
    WriteList(request, 0, false, outcome, [&](ListText& result) {
      ReserveResult(request, mixSize, result);
      mix.AppendTo(result);
      AppendMatchTypes(mixSize, request.quoted, request.bracketed, result, request.lineBreak);
      return mixSize.lines * copies;
    });
    return outcome;
  }
  ListRequest rest;
  rest.quoted = request.quoted;
  rest.bracketed = request.bracketed;
  rest.commonTypos = request.commonTypos;
  rest.allTypos = request.allTypos;
  rest.typoKinds = request.typoKinds;
  rest.keyboard = request.keyboard;
  rest.lineBreak = request.lineBreak;
  rest.programDirectory = request.programDirectory;
  rest.memoryBudget = BudgetBesideMix(request, mixSize, substitutions->size());
  ListText mixed;
  mixed.reserve(mixSize.bytes);
  std::vector<std::string_view> lines;
  lines.reserve(mixSize.lines);
  mix.AppendTo(mixed, &lines);
  const Combinations combinations(lines, {}, *substitutions, PrefixAndAppend, lineEnd);
  WriteList(request, rest.memoryBudget, false, outcome, [&](ListText& result) {
    return AppendList(rest, combinations, result, sink, nullptr);
  });
  return outcome;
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
  const Combinations combinations(*keywords, *affixWords, *substitutions, request.affixMode,
                                  LineEndOf(request.lineBreak));

  BuildOutcome outcome;
  WriteList(request, 0, request.withOrigins, outcome, [&](ListText& result) {
    return AppendList(request, combinations, result, sink,
                      request.withOrigins ? &outcome.origins : nullptr);
  });
  if (request.withOrigins) {
    outcome.seeds.assign(keywords->begin(), keywords->end());
    outcome.affixWords.assign(affixWords->begin(), affixWords->end());
  }
  return outcome;
}

}  // namespace

char* StringListStorage::Allocate(std::size_t bytes) {
  if (budget_ != 0 && bytes > budget_) return nullptr;
  text.resize(bytes);
  return text.data();
}

void StringListStorage::Shrink(std::size_t bytes) { text.resize(std::min(bytes, text.size())); }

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
