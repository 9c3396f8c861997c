#include "platforms/keyword_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::platforms {
namespace {

struct LineCase {
  std::string_view line;
  std::string_view text;
  MatchType matchType = MatchType::Broad;
};

TEST(ParseKeywordLineTest, ReadsTheListsNotation) {
  const LineCase cases[] = {
      {.line = "cheap hotels", .text = "cheap hotels"},
      {.line = "\"cheap hotels\"", .text = "cheap hotels", .matchType = MatchType::Phrase},
      {.line = "[cheap hotels]", .text = "cheap hotels", .matchType = MatchType::Exact},
      // blanks around the line and inside the notation do not count
      {.line = "  \"a b\" \t", .text = "a b", .matchType = MatchType::Phrase},
      {.line = "[ hotel ]", .text = "hotel", .matchType = MatchType::Exact},
      {.line = "\r", .text = ""},
      // too short or unbalanced to be notation: broad, as it stands
      {.line = "\"", .text = "\""},
      {.line = "[", .text = "["},
      {.line = "]", .text = "]"},
      {.line = "\"a", .text = "\"a"},
      {.line = "a\"", .text = "a\""},
      {.line = "[a\"", .text = "[a\""},
      {.line = "\"a]", .text = "\"a]"},
      {.line = "-a", .text = "-a"},
      // empty notation
      {.line = "\"\"", .text = "", .matchType = MatchType::Phrase},
      {.line = "[]", .text = "", .matchType = MatchType::Exact},
      {.line = "\" \"", .text = "", .matchType = MatchType::Phrase},
      // inner quotes and brackets belong to the text
      {.line = "\"a\"b\"", .text = "a\"b", .matchType = MatchType::Phrase},
      {.line = "\"\"\"", .text = "\"", .matchType = MatchType::Phrase},
      {.line = "\"[a]\"", .text = "[a]", .matchType = MatchType::Phrase},
      {.line = "[\"a\"]", .text = "\"a\"", .matchType = MatchType::Exact},
      {.line = "[[a]]", .text = "[a]", .matchType = MatchType::Exact},
      {.line = "a \"b\"", .text = "a \"b\""},
      // multi-byte text is untouched
      {.line = "[h\xC3\xB4tel]", .text = "h\xC3\xB4tel", .matchType = MatchType::Exact},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    const Keyword keyword = ParseKeywordLine(c.line);
    EXPECT_EQ(keyword.text, c.text);
    EXPECT_EQ(keyword.matchType, c.matchType);
  }
}

struct ListLineCase {
  std::string_view line;
  std::string_view text;
  MatchType matchType = MatchType::Broad;
  bool negative = false;
};

TEST(ParseListLineTest, LeadingMinusMakesANegative) {
  const ListLineCase cases[] = {
      {.line = "-free", .text = "free", .negative = true},
      {.line = "-\"free trial\"",
       .text = "free trial",
       .matchType = MatchType::Phrase,
       .negative = true},
      {.line = " -[free] ", .text = "free", .matchType = MatchType::Exact, .negative = true},
      {.line = "- free", .text = "free", .negative = true},
      {.line = "-", .text = "", .negative = true},
      {.line = "--a", .text = "-a", .negative = true},
      // a minus inside the text or the notation is the text's own
      {.line = "wi-fi", .text = "wi-fi"},
      {.line = "\"-a\"", .text = "-a", .matchType = MatchType::Phrase},
      {.line = "[-a]", .text = "-a", .matchType = MatchType::Exact},
  };
  for (const ListLineCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    const ListLine line = ParseListLine(c.line);
    EXPECT_EQ(line.keyword.text, c.text);
    EXPECT_EQ(line.keyword.matchType, c.matchType);
    EXPECT_EQ(line.negative, c.negative);
  }
}

struct SplitCase {
  std::string_view list;
  std::vector<std::string_view> lines;
};

TEST(ForEachLineTest, SplitsAtLfAndCrLf) {
  const SplitCase cases[] = {
      {.list = "", .lines = {}},
      {.list = "a", .lines = {"a"}},
      {.list = "a\r\nb", .lines = {"a", "b"}},
      {.list = "a\nb\r\nc", .lines = {"a", "b", "c"}},
      // a final line end ends the last line; it starts no empty one
      {.list = "a\r\n", .lines = {"a"}},
      {.list = "\n", .lines = {""}},
      {.list = "a\r\n\r\nb\n\n", .lines = {"a", "", "b", ""}},
      // a CR not before LF stays in its line
      {.list = "a\rb\r\r\n", .lines = {"a\rb\r"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    std::vector<std::string_view> lines;
    ForEachLine(c.list, [&lines](std::string_view line) { lines.push_back(line); });
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace tamberlo::platforms
