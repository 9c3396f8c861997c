#include "engine/list_builder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/testing/one_shot.h"
#include "tests/engine/recording_sink.h"
#include "tests/engine/recording_storage.h"

// AddressSanitizer and ThreadSanitizer map shadow memory far beyond any
// address-space limit a test could set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMBERLO_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAMBERLO_SHADOW_MEMORY 1
#endif
#endif

namespace tamberlo {
namespace {

using Messages = std::vector<std::string>;
using testing::RecordingSink;
using testing::RecordingStorage;

std::string NumberedLines(std::size_t count, std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append(line).append(std::to_string(i)) += "\r\n";
  return text;
}

struct BuildCase {
  std::string name;
  ListRequest request;
  bool created = true;
  std::string listText = {};
  Messages messages = {};
  // Whether the inputs passed their checks; by default, whether the list was made.
  std::optional<bool> inputsAccepted = {};
};

void CheckBuild(const BuildCase& c) {
  SCOPED_TRACE(c.name);
  RecordingSink sink;
  // A host frees its earlier list in the hook, so a build stopped by its
  // inputs must never call it, and one that goes on calls it once.
  ListRequest request = c.request;
  int hookCalls = 0;
  request.beforeListIsMade = [&hookCalls] { ++hookCalls; };
  const BuildOutcome outcome = BuildList(request, sink);
  EXPECT_EQ(hookCalls, c.inputsAccepted.value_or(c.created) ? 1 : 0);
  EXPECT_EQ(outcome.created, c.created);
  EXPECT_EQ(outcome.listText, c.listText);
  EXPECT_EQ(sink.messages, c.messages);
}

TEST(BuildListTest, PlainQuotedAndBracketed) {
  const BuildCase cases[] = {
      {.name = "plain list, no end after the last line",
       .request = {.keywordsText = "a\r\nb"},
       .listText = "a\r\nb"},
      {.name = "both match types",
       .request = {.keywordsText = "a\r\nb", .quoted = true, .bracketed = true},
       .listText = "a\r\nb\r\n\"a\"\r\n\"b\"\r\n[a]\r\n[b]"},
      {.name = "quoted only",
       .request = {.keywordsText = "a\nb c", .quoted = true},
       .listText = "a\r\nb c\r\n\"a\"\r\n\"b c\""},
      {.name = "bracketed only",
       .request = {.keywordsText = "a\nb c", .bracketed = true},
       .listText = "a\r\nb c\r\n[a]\r\n[b c]"},
      {.name = "affix words in every block",
       .request = {.keywordsText = "hotel",
                   .affixText = "cheap",
                   .affixMode = PrefixOnly,
                   .quoted = true,
                   .bracketed = true},
       .listText =
           "hotel\r\ncheap hotel\r\n\"hotel\"\r\n\"cheap hotel\"\r\n[hotel]\r\n[cheap hotel]"},
      {.name = "an emptied line is decorated too",
       .request = {.keywordsText = "hotel", .substitutionsText = "hotel=", .quoted = true},
       .listText = "hotel\r\n\r\n\"hotel\"\r\n\"\""},
      {.name = "UTF-8 and U+00A0 untouched",
       .request = {.keywordsText = "\xC2\xA0h\xC3\xB4tel\xC2\xA0\r\n"},
       .listText = "\xC2\xA0h\xC3\xB4tel\xC2\xA0"},
  };
  for (const auto& c : cases) CheckBuild(c);
}

TEST(BuildListTest, TrimsAllTrailingWhitespace) {
  const BuildCase cases[] = {
      {.name = "an empty last line goes",
       .request = {.keywordsText = "hotel", .substitutionsText = "hotel="},
       .listText = "hotel"},
      {.name = "trailing spaces of the last line go",
       .request = {.keywordsText = "cheap hotel", .substitutionsText = "hotel="},
       .listText = "cheap hotel\r\ncheap"},
      {.name = "several empty last lines go",
       .request = {.keywordsText = "a\r\nhotel", .substitutionsText = "a=\r\nhotel="},
       .listText = "a\r\nhotel"},
      {.name = "an inner empty line stays",
       .request = {.keywordsText = "hotel\r\nx", .substitutionsText = "hotel=\r\nx=y"},
       .listText = "hotel\r\nx\r\n\r\ny"},
      {.name = "U+00A0 at the end stays",
       .request = {.keywordsText = "hotel", .substitutionsText = "hotel=inn\xC2\xA0"},
       .listText = "hotel\r\ninn\xC2\xA0"},
  };
  for (const auto& c : cases) CheckBuild(c);
}

TEST(BuildListTest, MessagesAndWhetherTheBuildGoesOn) {
  const std::string none(kNoKeywordsMessage);
  const std::string tooManyKeywords(kTooManyKeywordsMessage);
  const std::string tooManyAffix(kTooManyAffixWordsMessage);
  const std::string tooManySubs(kTooManySubstitutionsMessage);
  const std::string tooManyPermutations(kTooManyPermutationsMessage);
  const std::string badLine = SubstituteLineNoEqualsMessage("colour color");
  const std::string tooManyAffixText = NumberedLines(121, "p");
  const std::string tooManySubsText = NumberedLines(121, "s=");

  const BuildCase cases[] = {
      {.name = "a bad substitution line is shown and the list is still made",
       .request = {.keywordsText = "colour", .substitutionsText = "colour color\r\ncolour=color"},
       .listText = "colour\r\ncolor",
       .messages = {badLine}},
      {.name = "no keywords stops before the other texts are looked at",
       .request = {.keywordsText = " \r\n ",
                   .affixText = tooManyAffixText,
                   .substitutionsText = "colour color"},
       .created = false,
       .messages = {none}},
      {.name = "too many keywords stops before the other texts",
       .request = {.keywordsText = NumberedLines(121, "k"),
                   .affixText = tooManyAffixText,
                   .substitutionsText = "colour color"},
       .created = false,
       .messages = {tooManyKeywords}},
      {.name = "too many affix words stops before the substitutions",
       .request = {.keywordsText = "k",
                   .affixText = tooManyAffixText,
                   .substitutionsText = "colour color"},
       .created = false,
       .messages = {tooManyAffix}},
      {.name = "bad line shown, then too many substitutions",
       .request = {.keywordsText = "k", .substitutionsText = "colour color\r\n" + tooManySubsText},
       .created = false,
       .messages = {badLine, tooManySubs}},
      {.name = "bad line shown, then too many permutations",
       .request = {.keywordsText = NumberedLines(100, "k"),
                   .affixText = NumberedLines(9, "p"),
                   .substitutionsText = "colour color\r\n" + NumberedLines(9, "s="),
                   .affixMode = PrefixOnly},
       .created = false,
       .messages = {badLine, tooManyPermutations}},
  };
  for (const auto& c : cases) CheckBuild(c);
}

TEST(DecorateMatchTypesTest, Blocks) {
  const struct {
    std::string list;
    bool quoted, bracketed;
    std::string expected;
  } cases[] = {
      {"a\r\nb c\r\n", true, false, "\"a\"\r\n\"b c\"\r\n"},
      {"a\r\nb c\r\n", false, true, "[a]\r\n[b c]\r\n"},
      {"a\r\nb c\r\n", true, true, "\"a\"\r\n\"b c\"\r\n[a]\r\n[b c]\r\n"},
      {"a\r\nb c\r\n", false, false, ""},
      {"\r\n", true, true, "\"\"\r\n[]\r\n"},
      {"", true, true, ""},
      // Only CR LF ends a line; the last character is always the one dropped.
      {"a\rb\r\r\n", true, false, "\"a\rb\r\"\r\n"},
      {"a\nb\r\n", false, true, "[a\nb]\r\n"},
      {"\na\r\n\r\n\n", true, false, "\"\na\"\r\n\"\"\r\n\""},
      {"ab", true, true, "\"a[a"},
      {"a\r\nbc", true, false, "\"a\"\r\n\"b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.list) + (c.quoted ? " quoted" : "") +
                 (c.bracketed ? " bracketed" : ""));
    EXPECT_EQ(DecorateMatchTypes(c.list, c.quoted, c.bracketed), c.expected);
  }
}

// A directory with a Misspellings.text, removed afterwards.
class TypoPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("tamberlo-list-builder-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
    std::ofstream(directory_ / "Misspellings.text", std::ios::binary)
        << "Title\r\naccomodation->accommodation\r\n";
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string Directory() const { return directory_.string() + "/"; }

  std::filesystem::path directory_;
};

constexpr std::string_view kAbTypos =
    "zb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb";

TEST_F(TypoPassTest, AllOrCommonTyposAddTheirVariants) {
  const std::string missingDirectory = Directory() + "missing/";
  const BuildCase cases[] = {
      {.name = "all typos",
       .request = {.keywordsText = "ab", .allTypos = true},
       .listText = "ab\r\n" + std::string(kAbTypos)},
      {.name = "all typos wins and the data file is not read",
       .request = {.keywordsText = "ab",
                   .commonTypos = true,
                   .allTypos = true,
                   .programDirectory = missingDirectory},
       .listText = "ab\r\n" + std::string(kAbTypos)},
      // "b" is both a keyword and a typo of "ab"; the blank line is the typo
      // of "b" that drops its only character.
      {.name = "typo lines are not compared with the list",
       .request = {.keywordsText = "ab\r\nb", .allTypos = true},
       .listText = "ab\r\nb\r\n" + std::string(kAbTypos) + "\r\nv\r\nn\r\nh\r\ng\r\n\r\nbb"},
      {.name = "common typos",
       .request = {.keywordsText = "cheap accomodation london",
                   .commonTypos = true,
                   .programDirectory = Directory()},
       .listText = "cheap accomodation london\r\ncheap accommodation london"},
      {.name = "common typos decorated",
       .request = {.keywordsText = "accomodation",
                   .quoted = true,
                   .bracketed = true,
                   .commonTypos = true,
                   .programDirectory = Directory()},
       .listText = "accomodation\r\naccommodation\r\n\"accomodation\"\r\n\"accommodation\"\r\n"
                   "[accomodation]\r\n[accommodation]"},
      // The data file is 37 bytes; the 27 of the list would fit, the file not.
      {.name = "a data file larger than the budget is a memory problem",
       .request = {.keywordsText = "accomodation",
                   .commonTypos = true,
                   .programDirectory = Directory(),
                   .memoryBudget = 30},
       .created = false,
       .messages = {std::string(kNotEnoughMemoryMessage)},
       .inputsAccepted = true},
      {.name = "an unreadable data file is shown and the list is still made",
       .request = {.keywordsText = "accomodation",
                   .commonTypos = true,
                   .programDirectory = missingDirectory},
       .listText = "accomodation",
       .messages = {testing::UnableToReadFileMessage(missingDirectory + "Misspellings.text")}},
  };
  for (const auto& c : cases) CheckBuild(c);
}

TEST_F(TypoPassTest, TypoLinesAreDecoratedToo) {
  const std::vector<std::string> lines = {"ab", "zb", "sb", "wb", "qb", "av",  "an",
                                          "ah", "ag", "b",  "a",  "ba", "aab", "abb"};
  std::string plain, quoted, bracketed;
  for (const std::string& line : lines) {
    plain += line + "\r\n";
    quoted += "\"" + line + "\"\r\n";
    bracketed += "[" + line + "]\r\n";
  }
  std::string expected = plain + quoted + bracketed;
  expected.resize(expected.size() - 2);

  CheckBuild(
      {.name = "all typos, quoted, bracketed",
       .request = {.keywordsText = "ab", .quoted = true, .bracketed = true, .allTypos = true},
       .listText = expected});
}

// The pass writes the blocks as it goes when it knows its size (every line
// ASCII, and a working list of at least eight bytes), and after it otherwise:
// either way they are the plain list decorated.
TEST(BuildListAllTyposTest, BlocksAreThePlainListDecoratedOnEitherPath) {
  struct Case {
    const char* name = "";
    std::string keywords;
    bool quoted = true;
    bool bracketed = true;
  };
  const Case cases[] = {
      {.name = "ASCII, written as the pass goes", .keywords = "hotel\r\nCheap Inn"},
      {.name = "quoted only", .keywords = "hotel\r\nCheap Inn", .bracketed = false},
      {.name = "bracketed only", .keywords = "hotel\r\nCheap Inn", .quoted = false},
      {.name = "a working list under eight bytes", .keywords = "ab"},
      {.name = "a non-ASCII line", .keywords = "h\xC3\xB4tel\r\nCheap Inn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    const std::string plain =
        BuildList({.keywordsText = c.keywords, .allTypos = true}, sink).listText + "\r\n";
    std::string expected = plain + DecorateMatchTypes(plain, c.quoted, c.bracketed);
    expected.resize(expected.size() - 2);
    EXPECT_EQ(BuildList({.keywordsText = c.keywords,
                         .quoted = c.quoted,
                         .bracketed = c.bracketed,
                         .allTypos = true},
                        sink)
                  .listText,
              expected);
    EXPECT_TRUE(sink.messages.empty());
  }
}

// A list beyond the host's budget stops before anything is built; within it,
// or with no budget, the list is the same as ever.
TEST(BuildListMemoryTest, BudgetIsCheckedBeforeTheResultIsMade) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::string bothList = "a\r\nb\r\n\"a\"\r\n\"b\"\r\n[a]\r\n[b]";
  RecordingSink typoSink;
  const std::string typoList =
      BuildList({.keywordsText = "hotel", .allTypos = true}, typoSink).listText;
  ASSERT_GT(typoList.size(), 100u);
  const Messages outOfMemory = {std::string(kNotEnoughMemoryMessage)};
  const BuildCase cases[] = {
      {.name = "no budget",
       .request = {.keywordsText = "a\r\nb", .quoted = true, .bracketed = true},
       .listText = bothList},
      {.name = "ample budget",
       .request =
           {.keywordsText = "a\r\nb", .quoted = true, .bracketed = true, .memoryBudget = kMiB},
       .listText = bothList},
      {.name = "the list alone fits, its match types do not",
       .request = {.keywordsText = "a\r\nb", .quoted = true, .bracketed = true, .memoryBudget = 6},
       .created = false,
       .messages = outOfMemory,
       .inputsAccepted = true},
      {.name = "all typos within budget",
       .request = {.keywordsText = "hotel", .allTypos = true, .memoryBudget = kMiB},
       .listText = typoList},
      {.name = "all typos beyond budget",
       .request = {.keywordsText = "hotel", .allTypos = true, .memoryBudget = typoList.size() / 2},
       .created = false,
       .messages = outOfMemory,
       .inputsAccepted = true},
  };
  for (const BuildCase& c : cases) CheckBuild(c);
}

// Into the host's storage: asked for room once and told its size once, the
// list exactly what the heap gets, and its count of keywords the engine's own
// on every path (a list short enough for the string's own buffer, the
// all-typos pass exact or bounded, match types written as it goes or after).
TEST(BuildListStorageTest, TheListGoesIntoTheHostsRoomOnce) {
  const struct {
    std::string name;
    ListRequest request;
  } cases[] = {
      {"a list shorter than a string's own buffer", {.keywordsText = "a"}},
      {"all typos of one-character lines, empty variants among them",
       {.keywordsText = "b\r\na", .allTypos = true}},
      {"plain, quoted and bracketed",
       {.keywordsText = "hotel\r\nmotel", .affixText = "cheap", .quoted = true, .bracketed = true}},
      {"all typos of ASCII lines, decorated as it goes",
       {.keywordsText = "hotel boston\r\nroom",
        .quoted = true,
        .bracketed = true,
        .allTypos = true}},
      {"all typos of other lines, bounded, decorated after",
       {.keywordsText = "caf\xC3\xA9 h\xC3\xB4tel\r\nna\xC3\xAFve",
        .quoted = true,
        .allTypos = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    const BuildOutcome onHeap = BuildList(c.request, sink);
    ASSERT_TRUE(onHeap.created);
    RecordingStorage storage;
    ListRequest request = c.request;
    request.storage = &storage;
    const BuildOutcome stored = BuildList(request, sink);
    ASSERT_TRUE(stored.created);
    EXPECT_EQ(storage.allocations, 1);
    EXPECT_EQ(storage.shrinks, 1);
    EXPECT_EQ(storage.List(), onHeap.listText);
    EXPECT_TRUE(stored.listText.empty());
    EXPECT_EQ(stored.listBytes, onHeap.listText.size());
    const auto lines = static_cast<std::uint64_t>(
        std::count(onHeap.listText.begin(), onHeap.listText.end(), '\n') + 1);
    EXPECT_EQ(onHeap.keywordCount, lines);
    EXPECT_EQ(stored.keywordCount, lines);
    EXPECT_TRUE(sink.messages.empty());
  }
}

// The storage's refusal is the memory budget: the build stops with the
// message, as when memory runs out.
TEST(BuildListStorageTest, ARefusalStopsTheBuildWithTheMemoryMessage) {
  RecordingSink sink;
  RecordingStorage storage(true);
  const BuildOutcome outcome =
      BuildList({.keywordsText = "hotel", .allTypos = true, .storage = &storage}, sink);
  EXPECT_FALSE(outcome.created);
  EXPECT_EQ(storage.allocations, 1);
  EXPECT_EQ(sink.messages, Messages{std::string(kNotEnoughMemoryMessage)});
}

#ifndef TAMBERLO_SHADOW_MEMORY
// Runs one big build with the address space capped at `budget` bytes beyond
// what the process already maps, and exits 0 only if the outcome is sound:
// either the whole list, or the memory message alone and nothing else.
[[noreturn]] void BuildUnderAddressSpaceBudget(std::size_t budget, bool expectCreated) {
  // One 256 KiB keyword and 60 affix words: 121 lines, a 31 MiB working list,
  // a 95 MiB result with both match types.
  constexpr std::size_t kKeywordBytes = 256 * 1024;
  const ListRequest request = {.keywordsText = std::string(kKeywordBytes, 'k'),
                               .affixText = NumberedLines(60, "p"),
                               .quoted = true,
                               .bracketed = true};
  std::size_t affixBytes = 0;
  for (int i = 0; i < 60; ++i) affixBytes += 1 + std::to_string(i).size();
  // Each affix word appears twice with a space; every line gains 2 bytes in
  // each block; the final CR LF goes.
  const std::size_t plainBytes = 121 * (kKeywordBytes + 2) + 2 * (affixBytes + 60);
  const std::size_t expectedSize = 3 * plainBytes + 4 * 121 - 2;

  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) std::_Exit(3);
  const auto mapped = static_cast<std::size_t>(pages) * static_cast<std::size_t>(::getpagesize());
  const rlimit limit{mapped + budget, mapped + budget};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);

  RecordingSink sink;
  sink.messages.reserve(4);
  const BuildOutcome outcome = BuildList(request, sink);
  if (expectCreated) {
    std::_Exit(outcome.created && sink.messages.empty() && outcome.listText.size() == expectedSize
                   ? 0
                   : 1);
  }
  const bool stopped = !outcome.created && outcome.listText.empty() && sink.messages.size() == 1 &&
                       sink.messages[0] == kNotEnoughMemoryMessage;
  std::_Exit(stopped ? 0 : 2);
}

#endif

TEST(BuildListMemoryTest, RunningOutShowsTheMessageAndStops) {
#ifdef TAMBERLO_SHADOW_MEMORY
  GTEST_SKIP() << "a sanitizer's shadow memory cannot run under an address-space limit";
#else
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const struct {
    std::string name;
    std::size_t budget;
    bool created;
  } cases[] = {
      {"fails while combining", 8 * kMiB, false},
      {"fails while sizing the result", 64 * kMiB, false},
      {"enough room", 1024 * kMiB, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(BuildUnderAddressSpaceBudget(c.budget, c.created), ::testing::ExitedWithCode(0),
                "");
  }
#endif
}

}  // namespace
}  // namespace tamberlo
