#include "engine/combinations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/testing/one_shot.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

// Views of literals, or of the strings a test keeps.
using Lines = std::vector<std::string_view>;
using Subs = std::vector<Substitution>;
using testing::RecordingSink;

struct CombinationCase {
  std::string name;
  Lines keywords = {};
  Lines affixWords = {};
  Subs substitutions = {};
  AffixMode mode = PrefixAndAppend;
  std::string expected;
};

void CheckCombinations(const CombinationCase& c) {
  SCOPED_TRACE(c.name);
  RecordingSink sink;
  const std::optional<std::string> working =
      GenerateCombinations(c.keywords, c.affixWords, c.substitutions, c.mode, sink);
  ASSERT_TRUE(working.has_value());
  EXPECT_EQ(*working, c.expected);
  EXPECT_TRUE(sink.messages.empty());
  // The size is known before the list is written, exactly.
  const Combinations combinations(c.keywords, c.affixWords, c.substitutions, c.mode);
  EXPECT_EQ(combinations.Size().bytes, c.expected.size());
  EXPECT_EQ(combinations.Size().lines,
            static_cast<std::size_t>(std::count(c.expected.begin(), c.expected.end(), '\n')));
}

TEST(GenerateCombinationsTest, BaseLinesPerMode) {
  const CombinationCase cases[] = {
      {.name = "prefix and append",
       .keywords = {"hotel"},
       .affixWords = {"cheap"},
       .mode = PrefixAndAppend,
       .expected = "hotel\r\ncheap hotel\r\nhotel cheap\r\n"},
      {.name = "prefix only",
       .keywords = {"hotel"},
       .affixWords = {"cheap"},
       .mode = PrefixOnly,
       .expected = "hotel\r\ncheap hotel\r\n"},
      {.name = "append only",
       .keywords = {"hotel"},
       .affixWords = {"cheap"},
       .mode = AppendOnly,
       .expected = "hotel\r\nhotel cheap\r\n"},
      {.name = "no affix words, prefix only",
       .keywords = {"a", "b"},
       .mode = PrefixOnly,
       .expected = "a\r\nb\r\n"},
      {.name = "no affix words, append only",
       .keywords = {"a", "b"},
       .mode = AppendOnly,
       .expected = "a\r\nb\r\n"},
      {.name = "no affix words, both",
       .keywords = {"a", "b"},
       .mode = PrefixAndAppend,
       .expected = "a\r\nb\r\n"},
      // Affix word outer, keyword inner, in both groups.
      {.name = "nesting order",
       .keywords = {"k1", "k2"},
       .affixWords = {"New York", "p2"},
       .mode = PrefixAndAppend,
       .expected = "k1\r\nk2\r\n"
                   "New York k1\r\nNew York k2\r\np2 k1\r\np2 k2\r\n"
                   "k1 New York\r\nk2 New York\r\nk1 p2\r\nk2 p2\r\n"},
      {.name = "repeated keywords are kept",
       .keywords = {"hotel", "hotel"},
       .mode = PrefixAndAppend,
       .expected = "hotel\r\nhotel\r\n"},
      {.name = "UTF-8 passes through",
       .keywords = {"h\xC3\xB4tel"},
       .affixWords = {"\xC2\xA0"
                      "cheap"},
       .mode = AppendOnly,
       .expected = "h\xC3\xB4tel\r\nh\xC3\xB4tel \xC2\xA0"
                   "cheap\r\n"},
  };
  for (const auto& c : cases) CheckCombinations(c);
}

TEST(GenerateCombinationsTest, SubstitutionLines) {
  const CombinationCase cases[] = {
      {.name = "unchanged lines are not repeated",
       .keywords = {"hotel", "motel"},
       .affixWords = {"cheap"},
       .substitutions = {{"hotel", "inn"}},
       .mode = PrefixOnly,
       .expected = "hotel\r\nmotel\r\ncheap hotel\r\ncheap motel\r\ninn\r\ncheap inn\r\n"},
      {.name = "a match may span the space",
       .keywords = {"hotel"},
       .affixWords = {"cheap"},
       .substitutions = {{"cheap hotel", "budget inn"}},
       .mode = PrefixAndAppend,
       .expected = "hotel\r\ncheap hotel\r\nhotel cheap\r\nbudget inn\r\n"},
      {.name = "empty to leaves a trailing space",
       .keywords = {"cheap hotel"},
       .substitutions = {{"hotel", ""}},
       .mode = PrefixAndAppend,
       .expected = "cheap hotel\r\ncheap \r\n"},
      {.name = "empty to leaves an empty line",
       .keywords = {"hotel"},
       .substitutions = {{"hotel", ""}},
       .mode = PrefixAndAppend,
       .expected = "hotel\r\n\r\n"},
      {.name = "inserted text is not searched again",
       .keywords = {"a"},
       .substitutions = {{"a", "aa"}},
       .mode = PrefixAndAppend,
       .expected = "a\r\naa\r\n"},
      {.name = "left to right without overlap",
       .keywords = {"aaa"},
       .substitutions = {{"aa", "b"}},
       .mode = PrefixAndAppend,
       .expected = "aaa\r\nba\r\n"},
      {.name = "every occurrence",
       .keywords = {"a b a"},
       .affixWords = {"a"},
       .substitutions = {{"a", "x"}},
       .mode = AppendOnly,
       .expected = "a b a\r\na b a a\r\nx b x\r\nx b x x\r\n"},
      {.name = "each substitution on the base lines, never chained",
       .keywords = {"ab"},
       .substitutions = {{"a", "b"}, {"b", "c"}},
       .mode = PrefixAndAppend,
       .expected = "ab\r\nbb\r\nac\r\n"},
      {.name = "a result equal to another line is kept",
       .keywords = {"hotel", "inn"},
       .substitutions = {{"hotel", "inn"}},
       .mode = PrefixAndAppend,
       .expected = "hotel\r\ninn\r\ninn\r\n"},
      {.name = "empty from adds nothing",
       .keywords = {"hotel"},
       .affixWords = {"cheap"},
       .substitutions = {{"", "x"}, {"", ""}},
       .mode = PrefixAndAppend,
       .expected = "hotel\r\ncheap hotel\r\nhotel cheap\r\n"},
      {.name = "from equal to to adds nothing",
       .keywords = {"hotel"},
       .substitutions = {{"hotel", "hotel"}},
       .mode = PrefixAndAppend,
       .expected = "hotel\r\n"},
      {.name = "case-sensitive",
       .keywords = {"Hotel"},
       .substitutions = {{"hotel", "inn"}},
       .mode = PrefixAndAppend,
       .expected = "Hotel\r\n"},
      {.name = "substitutions run in order, groups in order",
       .keywords = {"k"},
       .affixWords = {"p"},
       .substitutions = {{"k", "K"}, {"p", "P"}},
       .mode = PrefixAndAppend,
       .expected = "k\r\np k\r\nk p\r\nK\r\np K\r\nK p\r\nP k\r\nk P\r\n"},
      // Byte matching of valid UTF-8 cannot start inside a character: "\xA9"
      // alone (the tail of "é") is not valid, and "é" is matched whole.
      {.name = "UTF-8 character replaced whole",
       .keywords = {"caf\xC3\xA9 cr\xC3\xA8me"},
       .substitutions = {{"\xC3\xA9", "e"}},
       .mode = PrefixAndAppend,
       .expected = "caf\xC3\xA9 cr\xC3\xA8me\r\ncafe cr\xC3\xA8me\r\n"},
      {.name = "no match inside a character",
       .keywords = {"\xE2\x82\xAC"},
       .substitutions = {{"\xC2\x82", "x"}},
       .mode = PrefixAndAppend,
       .expected = "\xE2\x82\xAC\r\n"},
  };
  for (const auto& c : cases) CheckCombinations(c);
}

struct PermutationCase {
  std::size_t k, p, s;
  AffixMode mode = PrefixAndAppend;
};

std::optional<std::string> CombineCounts(const PermutationCase& c, RecordingSink& sink) {
  const Lines keywords(c.k, "k");
  const Lines affixWords(c.p, "p");
  // Substitutions that never match still count.
  const Subs substitutions(c.s, Substitution{"zz", "y"});
  return GenerateCombinations(keywords, affixWords, substitutions, c.mode, sink);
}

TEST(GenerateCombinationsTest, PermutationLimitRefuses) {
  const PermutationCase cases[] = {
      {.k = 100, .p = 9, .s = 9},                      // exactly 10,000
      {.k = 1, .p = 99, .s = 99, .mode = PrefixOnly},  // one affix slot whatever the mode
      {.k = 100, .p = 99, .s = 0, .mode = AppendOnly},
      {.k = 120, .p = 120, .s = 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.k << " x " << c.p << " x " << c.s);
    RecordingSink sink;
    EXPECT_FALSE(CombineCounts(c, sink).has_value());
    EXPECT_EQ(sink.messages, std::vector<std::string>{std::string(kTooManyPermutationsMessage)});
  }
}

TEST(GenerateCombinationsTest, PermutationLimitPasses) {
  const PermutationCase cases[] = {
      {.k = 99, .p = 9, .s = 9},    // 9,999
      {.k = 99, .p = 100, .s = 0},  // 9,999
      {.k = 1, .p = 98, .s = 100},  // 9,999
      {.k = 120, .p = 0, .s = 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.k << " x " << c.p << " x " << c.s);
    RecordingSink sink;
    EXPECT_TRUE(CombineCounts(c, sink).has_value());
    EXPECT_TRUE(sink.messages.empty());
  }
}

TEST(GenerateCombinationsTest, LargestListHasAllLines) {
  // 99 keywords and 49 affix words, every line rewritten by the one
  // substitution: (1 + 1) x 99 x (1 + 2 x 49) lines, 9,900 permutations.
  std::vector<std::string> keywordTexts;
  for (int i = 0; i < 99; ++i) keywordTexts.push_back("k" + std::to_string(i));
  std::vector<std::string> affixTexts;
  for (int i = 0; i < 49; ++i) affixTexts.push_back("p" + std::to_string(i));
  const Lines keywords(keywordTexts.begin(), keywordTexts.end());
  const Lines affixWords(affixTexts.begin(), affixTexts.end());
  RecordingSink sink;
  const auto working =
      GenerateCombinations(keywords, affixWords, Subs{{"k", "K"}}, PrefixAndAppend, sink);
  ASSERT_TRUE(working.has_value());
  EXPECT_EQ(std::count(working->begin(), working->end(), '\n'), 2 * 99 * (1 + 2 * 49));
  EXPECT_EQ(working->substr(working->size() - 9), "K98 p48\r\n");
}

TEST(ReplaceAllTest, LeftToRightWithoutOverlap) {
  const struct {
    std::string text, from, to, expected;
  } cases[] = {
      {"a", "a", "aa", "aa"},           {"aaa", "aa", "b", "ba"}, {"aaaa", "aa", "a", "aa"},
      {"abab", "ab", "", ""},           {"xyz", "q", "r", "xyz"}, {"abc", "", "x", "abc"},
      {"a b\r\n", "a b", "c", "c\r\n"}, {"", "a", "b", ""},       {"aba", "aba", "a", "a"},
  };
  std::string rewritten = "left over";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.from + " = " + c.to);
    ReplaceAll(c.text, c.from, c.to, rewritten);
    EXPECT_EQ(rewritten, c.expected);
  }
}

// The plain left-to-right search, one place at a time.
std::string NaiveReplaceAll(const std::string& text, const std::string& from,
                            const std::string& to) {
  if (from.empty()) return text;
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, from.size(), from) == 0) {
      out += to;
      at += from.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// Patterns past the length where the search changes method, over a two-letter
// alphabet, so that near misses, borders and back-to-back matches are common.
TEST(ReplaceAllTest, MatchesThePlainSearchOnLongPatterns) {
  std::mt19937 random(20261221);
  const auto randomText = [&](std::size_t maxLength) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), 'a');
    for (char& c : text) c = std::bernoulli_distribution(0.2)(random) ? 'b' : 'a';
    return text;
  };
  std::string rewritten;
  for (int round = 0; round < 3000; ++round) {
    const std::string from = randomText(20);
    const std::string text = round % 3 == 0 ? from + randomText(40) + from : randomText(200);
    SCOPED_TRACE(text + " / " + from);
    ReplaceAll(text, from, "<>", rewritten);
    ASSERT_EQ(rewritten, NaiveReplaceAll(text, from, "<>"));
  }
  // The near miss that made the search quadratic.
  const std::string line(4000, 'a');
  ReplaceAll(line, std::string(2000, 'a') + "b", "c", rewritten);
  EXPECT_EQ(rewritten, line);
  ReplaceAll(line, std::string(2000, 'a'), "c", rewritten);
  EXPECT_EQ(rewritten, "cc");
}

}  // namespace
}  // namespace tamberlo
