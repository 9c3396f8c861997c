#include "engine/word_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_builder.h"
#include "engine/messages.h"
#include "engine/testing/one_shot.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

using Words = std::vector<std::string_view>;
using Groups = std::vector<Words>;

std::string Mix(const Groups& groups) {
  ListText out;
  WordMix(groups).AppendTo(out);
  return std::string(out);
}

TEST(ParseWordGroup, BlankLinesAreOneEmptyWord) {
  const struct {
    std::string_view text;
    Words words;
  } rows[] = {
      {"cheap\n\nbudget\n", {"cheap", "", "budget"}},
      {"\nhotel", {"", "hotel"}},
      {"hotel\n", {"hotel"}},
      {"hotel\r\n\r\n", {"hotel", ""}},
      {"  a  \r\n\n \nb\n\nc", {"a", "", "b", "c"}},
      {" \n\t\n", {}},
      {"", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseWordGroup(row.text), row.words);
  }
}

TEST(WordMix, OneLinePerChoiceInGroupOrder) {
  const struct {
    const char* name;
    Groups groups;
    std::string mixed;
  } rows[] = {
      {"three groups with an empty word",
       {{"cheap", ""}, {"hotel"}, {"berlin", "munich"}},
       "cheap hotel berlin\r\ncheap hotel munich\r\nhotel berlin\r\nhotel munich\r\n"},
      {"an empty word in the last group",
       {{"günstig"}, {"Hotel", ""}},
       "günstig Hotel\r\ngünstig\r\n"},
      {"a line of only empty words is left out", {{"", "a"}, {""}, {"", "b"}}, "b\r\na\r\na b\r\n"},
      {"words with spaces stay whole", {{"New York"}, {"hotel"}}, "New York hotel\r\n"},
      {"one group", {{"a", "b"}}, "a\r\nb\r\n"},
      {"a group without words mixes nothing", {{"a"}, {}}, ""},
      {"no groups", {}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string mixed = Mix(row.groups);
    EXPECT_EQ(mixed, row.mixed);
    const auto size = WordMix(row.groups).Size();
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->bytes, mixed.size());
    EXPECT_EQ(size->lines, static_cast<std::size_t>(std::count(mixed.begin(), mixed.end(), '\n')));
  }
}

TEST(WordMix, LinesAreViewsIntoTheResult) {
  const Groups groups = {{"a", ""}, {"bb", "c"}};
  const WordMix mix(groups);
  ListText out = "head\r\n";
  out.reserve(out.size() + mix.Size()->bytes);
  std::vector<std::string_view> lines;
  mix.AppendTo(out, &lines);
  EXPECT_EQ(std::string_view(out), "head\r\na bb\r\na c\r\nbb\r\nc\r\n");
  EXPECT_EQ(lines, (Words{"a bb", "a c", "bb", "c"}));
  EXPECT_EQ(lines[0].data(), out.data() + 6);
}

// Many lines cross the writer's buffer; lines longer than it go straight out.
TEST(WordMix, LargeMixesMatchTheirSize) {
  const std::string longWord(100'000, 'x');
  std::vector<std::string> digits;
  for (int i = 0; i < 100; ++i) digits.push_back(std::to_string(i));
  Words hundred(digits.begin(), digits.end());
  const Groups shapes[] = {
      {hundred, hundred, {"", "z"}},
      {{longWord, ""}, {"a", "b"}},
  };
  for (const Groups& groups : shapes) {
    const std::string mixed = Mix(groups);
    EXPECT_EQ(WordMix(groups).Size()->bytes, mixed.size());
  }
  EXPECT_TRUE(Mix(shapes[0]).starts_with("0 0\r\n0 0 z\r\n0 1\r\n"));
  EXPECT_TRUE(Mix(shapes[0]).ends_with("99 99 z\r\n"));
}

TEST(WordMix, SizeBeyondSizeTIsNone) {
  // 2^64 lines and more: 16 groups of 16 words.
  const Words sixteen(16, "w");
  const Groups groups(17, sixteen);
  EXPECT_FALSE(WordMix(groups).Size().has_value());
  EXPECT_EQ(Mix(groups), "");
}

ListRequest GroupRequest(std::vector<std::string> groups) {
  ListRequest request;
  request.groupTexts = std::move(groups);
  return request;
}

// The mix is the keywords of the rest of the build: substitutions rewrite
// its lines, the typo pass and the match types follow, as in a classic build.
TEST(BuildListFromGroups, TheMixIsTheWorkingList) {
  const std::vector<std::string> groups = {"cheap\r\n\r\nbudget\r\n", "hotel\n", "berlin\nrome"};
  const std::string mixed =
      "cheap hotel berlin\r\ncheap hotel rome\r\nhotel berlin\r\nhotel rome\r\n"
      "budget hotel berlin\r\nbudget hotel rome\r\n";
  const struct {
    const char* name;
    ListRequest request;
    std::string list;
  } rows[] = {
      {"the mix alone", GroupRequest(groups), mixed},
      {"quoted",
       [&] {
         ListRequest r = GroupRequest({"a\n\n", "b"});
         r.quoted = true;
         return r;
       }(),
       "a b\r\nb\r\n\"a b\"\r\n\"b\""},
      {"a substitution",
       [&] {
         ListRequest r = GroupRequest(groups);
         r.substitutionsText = "hotel=inn";
         return r;
       }(),
       mixed + "cheap inn berlin\r\ncheap inn rome\r\ninn berlin\r\ninn rome\r\n"
               "budget inn berlin\r\nbudget inn rome\r\n"},
      {"all typos, bracketed",
       [&] {
         ListRequest r = GroupRequest({"ab", "\nc"});
         r.allTypos = true;
         r.bracketed = true;
         return r;
       }(),
       [] {
         const std::string plain = "ab\r\nab c\r\n" + MakeAllTypos("ab\r\nab c\r\n");
         return plain + DecorateMatchTypes(plain, false, true);
       }()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::RecordingSink sink;
    const BuildOutcome outcome = BuildList(row.request, sink);
    EXPECT_TRUE(outcome.created);
    EXPECT_EQ(outcome.listText, std::string(TrimRight(row.list)));
    EXPECT_TRUE(sink.messages.empty());
  }
}

TEST(BuildListFromGroups, StopsBeforeMakingWhatItCannot) {
  // Nine groups of ten words: a thousand million lines.
  const std::vector<std::string> tooMany(9, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  ListRequest tight = GroupRequest({"a\nb\nc", "d\ne"});
  tight.memoryBudget = 20;  // the mix needs 30 bytes
  ListRequest tightBeside = GroupRequest({"a\nb\nc", "d\ne"});
  tightBeside.substitutionsText = "a=b";
  tightBeside.memoryBudget = 100;  // the mix, its views and its matches need 150
  const struct {
    const char* name;
    ListRequest request;
    std::string message;
  } rows[] = {
      {"a group without words", GroupRequest({"a", " \n\n"}), EmptyWordGroupMessage(2)},
      {"more lines than the cap", GroupRequest(tooMany), std::string(kTooManyMixedLinesMessage)},
      {"beyond the memory budget", tight, std::string(kNotEnoughMemoryMessage)},
      {"no room beside the mix", tightBeside, std::string(kNotEnoughMemoryMessage)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::RecordingSink sink;
    const BuildOutcome outcome = BuildList(row.request, sink);
    EXPECT_FALSE(outcome.created);
    EXPECT_EQ(sink.messages, std::vector<std::string>{row.message});
  }
  // Exactly the cap passes the check (and is not made here).
  EXPECT_EQ(WordMix(std::vector<Words>(8, Words(10, "w"))).Size()->lines, kMaxMixedLines);
}

}  // namespace
}  // namespace tamberlo
