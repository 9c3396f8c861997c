#include "engine/input_parsing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

using Lines = std::vector<std::string>;
using testing::RecordingSink;

constexpr std::string_view kNbsp = "\u00A0";

// `count` distinct lines "k0", "k1", ... with blank and whitespace-only lines
// between them, which must never count.
std::string NumberedLines(std::size_t count) {
  std::string text = "\r\n  \r\n";
  for (std::size_t i = 0; i < count; ++i) {
    text.append("k").append(std::to_string(i)).append("\r\n");
    if (i % 7 == 0) text += " \t\r\n\n";
  }
  return text;
}

Lines NumberedList(std::size_t count) {
  Lines lines;
  for (std::size_t i = 0; i < count; ++i)
    lines.push_back(std::string("k").append(std::to_string(i)));
  return lines;
}

TEST(SplitLinesTest, TrimsAndDropsBlankLines) {
  const struct {
    std::string text;
    Lines expected;
  } cases[] = {
      {"", {}},
      {" \t\r\n\n\v\f ", {}},
      {"  hotels  \r\n\r\n\ncheap hotels\r\n", {"hotels", "cheap hotels"}},
      {"a\nb\r\nc", {"a", "b", "c"}},
      // A CR not followed by LF stays inside its line, but goes at an end.
      {"a\rb\r\rc\r", {"a\rb\r\rc"}},
      {"\ra\r\n\rb", {"a", "b"}},
      // Inner spacing is kept as typed.
      {"new  york\t city", {"new  york\t city"}},
      {"hotel\r\nhotel", {"hotel", "hotel"}},
      // U+00A0 is not whitespace here: a line of it alone is a line.
      {std::string(kNbsp) + "hotel" + std::string(kNbsp) + "\r\n" + std::string(kNbsp),
       {std::string(kNbsp) + "hotel" + std::string(kNbsp), std::string(kNbsp)}},
      {"h\xC3\xB4tel\r\n\xE2\x82\xAC", {"h\xC3\xB4tel", "\xE2\x82\xAC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const std::vector<std::string_view> lines = SplitLines(c.text);
    EXPECT_EQ(Lines(lines.begin(), lines.end()), c.expected);
  }
}

struct ListCase {
  std::string name;
  std::string text;
  std::optional<Lines> expected;
  std::vector<std::string> messages;
};

std::optional<Lines> AsLines(const std::optional<std::vector<std::string_view>>& list) {
  if (!list) return std::nullopt;
  return Lines(list->begin(), list->end());
}

TEST(ParseKeywordsTest, ListsAndMessages) {
  const std::string none(kNoKeywordsMessage);
  const std::string tooMany(kTooManyKeywordsMessage);
  const ListCase cases[] = {
      {"blank lines and outer blanks",
       "  hotels  \r\n\r\n\ncheap hotels\r\n",
       Lines{"hotels", "cheap hotels"},
       {}},
      {"repeats all count", "hotel\r\nhotel", Lines{"hotel", "hotel"}, {}},
      {"empty", "", std::nullopt, {none}},
      {"spaces and line breaks only", "  \r\n \n\t\r\n  ", std::nullopt, {none}},
      {"no-break space is a keyword", std::string(kNbsp), Lines{std::string(kNbsp)}, {}},
      {"120 with blanks between", NumberedLines(120), NumberedList(120), {}},
      {"121 stops", NumberedLines(121), std::nullopt, {tooMany}},
      {"far too many shows once", NumberedLines(500), std::nullopt, {tooMany}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    EXPECT_EQ(AsLines(ParseKeywords(c.text, sink)), c.expected);
    EXPECT_EQ(sink.messages, c.messages);
  }
}

TEST(ParseAffixWordsTest, ListsAndMessages) {
  const std::string tooMany(kTooManyAffixWordsMessage);
  const ListCase cases[] = {
      {"empty is allowed", "", Lines{}, {}},
      {"blank is allowed", " \r\n\r\n ", Lines{}, {}},
      {"a word may hold spaces",
       "New York\r\n  Los Angeles \n",
       Lines{"New York", "Los Angeles"},
       {}},
      {"120 with blanks between", NumberedLines(120), NumberedList(120), {}},
      {"121 stops", NumberedLines(121), std::nullopt, {tooMany}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    EXPECT_EQ(AsLines(ParseAffixWords(c.text, sink)), c.expected);
    EXPECT_EQ(sink.messages, c.messages);
  }
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::optional<Pairs> AsPairs(const std::optional<std::vector<Substitution>>& list) {
  if (!list) return std::nullopt;
  Pairs pairs;
  for (const Substitution& s : *list) pairs.emplace_back(s.from, s.to);
  return pairs;
}

std::string NumberedPairs(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text.append("k").append(std::to_string(i)).append("=v\r\n");
  return text;
}

TEST(ParseSubstitutionsTest, SplitsAtTheFirstEquals) {
  const std::string nbsp(kNbsp);
  const struct {
    std::string text;
    Pairs expected;
  } cases[] = {
      {"colour = color", {{"colour", "color"}}},
      {"a==b", {{"a", "=b"}}},
      {"=x", {{"", "x"}}},
      {"x=", {{"x", ""}}},
      {"=", {{"", ""}}},
      {"  cheap hotel \t=\t budget  inn  ", {{"cheap hotel", "budget  inn"}}},
      {"a\rb=c\rd", {{"a\rb", "c\rd"}}},
      {"\r\n\r\nhotel=inn\r\n\r\nmotel=inn\r\n", {{"hotel", "inn"}, {"motel", "inn"}}},
      // Only ASCII whitespace is trimmed around the "=".
      {"colour" + nbsp + "=" + nbsp + "color", {{"colour" + nbsp, nbsp + "color"}}},
      {"caf\xC3\xA9=cafe", {{"caf\xC3\xA9", "cafe"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    RecordingSink sink;
    EXPECT_EQ(AsPairs(ParseSubstitutions(c.text, sink)), c.expected);
    EXPECT_TRUE(sink.messages.empty());
  }
}

TEST(ParseSubstitutionsTest, MessagesAndLimit) {
  const std::string tooMany(kTooManySubstitutionsMessage);
  const auto noEquals = [](std::string_view line) { return SubstituteLineNoEqualsMessage(line); };
  Pairs pairs120;
  for (std::size_t i = 0; i < 120; ++i) pairs120.emplace_back("k" + std::to_string(i), "v");

  const struct {
    std::string name;
    std::string text;
    std::optional<Pairs> expected;
    std::vector<std::string> messages;
  } cases[] = {
      {"empty is allowed", "", Pairs{}, {}},
      {"a line without = is skipped and shown trimmed",
       "  colour color \r\na=b",
       Pairs{{"a", "b"}},
       {noEquals("colour color")}},
      {"every such line is shown in order",
       "one\r\nx=y\r\ntwo\r\n",
       Pairs{{"x", "y"}},
       {noEquals("one"), noEquals("two")}},
      {"120 pairs", NumberedPairs(120), pairs120, {}},
      {"121 pairs stop", NumberedPairs(121), std::nullopt, {tooMany}},
      {"a bad line does not count towards 120",
       "bad\r\n" + NumberedPairs(120),
       pairs120,
       {noEquals("bad")}},
      {"bad lines before the stop show, after it never",
       "bad\r\n" + NumberedPairs(121) + "late",
       std::nullopt,
       {noEquals("bad"), tooMany}},
      {"the = pair counts towards 120", "=\r\n" + NumberedPairs(120), std::nullopt, {tooMany}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    EXPECT_EQ(AsPairs(ParseSubstitutions(c.text, sink)), c.expected);
    EXPECT_EQ(sink.messages, c.messages);
  }
}

}  // namespace
}  // namespace tamberlo
