#include "engine/list_builder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "tests/engine/recording_sink.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAMBERLO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMBERLO_ASAN 1
#endif
#endif

namespace tamberlo {
namespace {

using Messages = std::vector<std::string>;
using testing::RecordingSink;

ListRequest Keywords(std::string keywords) {
  ListRequest request;
  request.keywordsText = std::move(keywords);
  return request;
}

ListRequest WithMatchTypes(ListRequest request, bool quoted, bool bracketed) {
  request.quoted = quoted;
  request.bracketed = bracketed;
  return request;
}

ListRequest WithAffix(ListRequest request, std::string affix, AffixMode mode) {
  request.affixText = std::move(affix);
  request.affixMode = mode;
  return request;
}

ListRequest WithSubstitutions(ListRequest request, std::string substitutions) {
  request.substitutionsText = std::move(substitutions);
  return request;
}

std::string NumberedLines(std::size_t count, std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append(line).append(std::to_string(i)) += "\r\n";
  return text;
}

struct BuildCase {
  std::string name;
  ListRequest request;
  bool created;
  std::string listText;
  Messages messages;
};

void CheckBuild(const BuildCase& c) {
  SCOPED_TRACE(c.name);
  RecordingSink sink;
  const BuildOutcome outcome = BuildList(c.request, sink);
  EXPECT_EQ(outcome.created, c.created);
  EXPECT_EQ(outcome.listText, c.listText);
  EXPECT_EQ(sink.messages, c.messages);
}

TEST(BuildListTest, PlainQuotedAndBracketed) {
  const BuildCase cases[] = {
      {"plain list, no end after the last line", Keywords("a\r\nb"), true, "a\r\nb", {}},
      {"both match types",
       WithMatchTypes(Keywords("a\r\nb"), true, true),
       true,
       "a\r\nb\r\n\"a\"\r\n\"b\"\r\n[a]\r\n[b]",
       {}},
      {"quoted only",
       WithMatchTypes(Keywords("a\nb c"), true, false),
       true,
       "a\r\nb c\r\n\"a\"\r\n\"b c\"",
       {}},
      {"bracketed only",
       WithMatchTypes(Keywords("a\nb c"), false, true),
       true,
       "a\r\nb c\r\n[a]\r\n[b c]",
       {}},
      {"affix words in every block",
       WithMatchTypes(WithAffix(Keywords("hotel"), "cheap", PrefixOnly), true, true),
       true,
       "hotel\r\ncheap hotel\r\n\"hotel\"\r\n\"cheap hotel\"\r\n[hotel]\r\n[cheap hotel]",
       {}},
      {"an emptied line is decorated too",
       WithMatchTypes(WithSubstitutions(Keywords("hotel"), "hotel="), true, false),
       true,
       "hotel\r\n\r\n\"hotel\"\r\n\"\"",
       {}},
      {"UTF-8 and U+00A0 untouched",
       Keywords("\xC2\xA0h\xC3\xB4tel\xC2\xA0\r\n"),
       true,
       "\xC2\xA0h\xC3\xB4tel\xC2\xA0",
       {}},
  };
  for (const auto& c : cases) CheckBuild(c);
}

TEST(BuildListTest, TrimsAllTrailingWhitespace) {
  const BuildCase cases[] = {
      {"an empty last line goes",
       WithSubstitutions(Keywords("hotel"), "hotel="),
       true,
       "hotel",
       {}},
      {"trailing spaces of the last line go",
       WithSubstitutions(Keywords("cheap hotel"), "hotel="),
       true,
       "cheap hotel\r\ncheap",
       {}},
      {"several empty last lines go",
       WithSubstitutions(Keywords("a\r\nhotel"), "a=\r\nhotel="),
       true,
       "a\r\nhotel",
       {}},
      {"an inner empty line stays",
       WithSubstitutions(Keywords("hotel\r\nx"), "hotel=\r\nx=y"),
       true,
       "hotel\r\nx\r\n\r\ny",
       {}},
      {"U+00A0 at the end stays",
       WithSubstitutions(Keywords("hotel"), "hotel=inn\xC2\xA0"),
       true,
       "hotel\r\ninn\xC2\xA0",
       {}},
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
      {"a bad substitution line is shown and the list is still made",
       WithSubstitutions(Keywords("colour"), "colour color\r\ncolour=color"),
       true,
       "colour\r\ncolor",
       {badLine}},
      {"no keywords stops before the other texts are looked at",
       WithSubstitutions(WithAffix(Keywords(" \r\n "), tooManyAffixText, PrefixAndAppend),
                         "colour color"),
       false,
       "",
       {none}},
      {"too many keywords stops before the other texts",
       WithSubstitutions(
           WithAffix(Keywords(NumberedLines(121, "k")), tooManyAffixText, PrefixAndAppend),
           "colour color"),
       false,
       "",
       {tooManyKeywords}},
      {"too many affix words stops before the substitutions",
       WithSubstitutions(WithAffix(Keywords("k"), tooManyAffixText, PrefixAndAppend),
                         "colour color"),
       false,
       "",
       {tooManyAffix}},
      {"bad line shown, then too many substitutions",
       WithSubstitutions(Keywords("k"), "colour color\r\n" + tooManySubsText),
       false,
       "",
       {badLine, tooManySubs}},
      {"bad line shown, then too many permutations",
       WithSubstitutions(
           WithAffix(Keywords(NumberedLines(100, "k")), NumberedLines(9, "p"), PrefixOnly),
           "colour color\r\n" + NumberedLines(9, "s=")),
       false,
       "",
       {badLine, tooManyPermutations}},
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

TEST_F(TypoPassTest, StageThreeRules) {
  const std::string missingDirectory = Directory() + "missing/";
  const auto typos = [](ListRequest request, bool common, bool all, std::string directory) {
    request.commonTypos = common;
    request.allTypos = all;
    request.programDirectory = std::move(directory);
    return request;
  };
  const BuildCase cases[] = {
      {"all typos",
       typos(Keywords("ab"), false, true, ""),
       true,
       "ab\r\n" + std::string(kAbTypos),
       {}},
      {"all typos wins and the data file is not read",
       typos(Keywords("ab"), true, true, missingDirectory),
       true,
       "ab\r\n" + std::string(kAbTypos),
       {}},
      // "b" is both a keyword and a typo of "ab"; the blank line is the typo
      // of "b" that drops its only character.
      {"typo lines are not compared with the list",
       typos(Keywords("ab\r\nb"), false, true, ""),
       true,
       "ab\r\nb\r\n" + std::string(kAbTypos) + "\r\nv\r\nn\r\nh\r\ng\r\n\r\nbb",
       {}},
      {"common typos",
       typos(Keywords("cheap accomodation london"), true, false, Directory()),
       true,
       "cheap accomodation london\r\ncheap accommodation london",
       {}},
      {"common typos decorated",
       WithMatchTypes(typos(Keywords("accomodation"), true, false, Directory()), true, true),
       true,
       "accomodation\r\naccommodation\r\n\"accomodation\"\r\n\"accommodation\"\r\n"
       "[accomodation]\r\n[accommodation]",
       {}},
      {"an unreadable data file is shown and the list is still made",
       typos(Keywords("accomodation"), true, false, missingDirectory),
       true,
       "accomodation",
       {"Unable to read file: " + missingDirectory + "Misspellings.text"}},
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

  ListRequest request = WithMatchTypes(Keywords("ab"), true, true);
  request.allTypos = true;
  CheckBuild({"all typos, quoted, bracketed", request, true, expected, {}});
}

ListRequest WithBudget(ListRequest request, std::size_t memoryBudget, bool allTypos = false) {
  request.memoryBudget = memoryBudget;
  request.allTypos = allTypos;
  return request;
}

// A list beyond the host's budget stops before anything is built; within it,
// or with no budget, the list is the same as ever.
TEST(BuildListMemoryTest, BudgetIsCheckedBeforeTheResultIsMade) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const ListRequest both = WithMatchTypes(Keywords("a\r\nb"), true, true);
  const std::string bothList = "a\r\nb\r\n\"a\"\r\n\"b\"\r\n[a]\r\n[b]";
  RecordingSink typoSink;
  const std::string typoList = BuildList(WithBudget(Keywords("hotel"), 0, true), typoSink).listText;
  ASSERT_GT(typoList.size(), 100u);
  const Messages outOfMemory = {std::string(kNotEnoughMemoryMessage)};
  const BuildCase cases[] = {
      {"no budget", WithBudget(both, 0), true, bothList, {}},
      {"ample budget", WithBudget(both, kMiB), true, bothList, {}},
      {"the list alone fits, its match types do not", WithBudget(both, 6), false, "", outOfMemory},
      {"all typos within budget", WithBudget(Keywords("hotel"), kMiB, true), true, typoList, {}},
      {"all typos beyond budget", WithBudget(Keywords("hotel"), typoList.size() / 2, true), false,
       "", outOfMemory},
  };
  for (const BuildCase& c : cases) CheckBuild(c);
}

#ifndef TAMBERLO_ASAN
// Runs one big build with the address space capped at `budget` bytes beyond
// what the process already maps, and exits 0 only if the outcome is sound:
// either the whole list, or the memory message alone and nothing else.
[[noreturn]] void BuildUnderAddressSpaceBudget(std::size_t budget, bool expectCreated) {
  // One 256 KiB keyword and 60 affix words: 121 lines, a 31 MiB working list,
  // a 95 MiB result with both match types.
  constexpr std::size_t kKeywordBytes = 256 * 1024;
  ListRequest request =
      WithAffix(Keywords(std::string(kKeywordBytes, 'k')), NumberedLines(60, "p"), PrefixAndAppend);
  request = WithMatchTypes(std::move(request), true, true);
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
  const BuildOutcome outcome = BuildList(std::move(request), sink);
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
#ifdef TAMBERLO_ASAN
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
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
