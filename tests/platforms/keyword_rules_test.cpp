#include "platforms/keyword_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tamberlo::platforms {
namespace {

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text.append(piece);
  return text;
}

// "w w w ...": `count` one-letter words.
std::string Words(std::size_t count) {
  std::string text = "w";
  for (std::size_t i = 1; i < count; ++i) text.append(" w");
  return text;
}

constexpr std::string_view kEAcute = "\xC3\xA9";        // 2 bytes
constexpr std::string_view kSun = "\xE6\x97\xA5";       // 3 bytes
constexpr std::string_view kGrin = "\xF0\x9F\x98\x80";  // 4 bytes

struct RuleCase {
  std::string text;
  KeywordProblem google = KeywordProblem::None;
  KeywordProblem microsoft = KeywordProblem::None;
};

TEST(CheckKeywordTest, LengthIsCountedInCharacters) {
  const RuleCase cases[] = {
      {.text = Repeat("a", 80)},
      {.text = Repeat("a", 81), .google = KeywordProblem::TooLong},
      {.text = Repeat(kEAcute, 80)},
      {.text = Repeat(kEAcute, 81), .google = KeywordProblem::TooLong},
      {.text = Repeat(kSun, 80)},
      {.text = Repeat(kGrin, 80)},
      {.text = Repeat(kGrin, 81), .google = KeywordProblem::TooLong},
      {.text = "a" + Repeat(kGrin, 79)},
      {.text = Repeat("a", 100), .google = KeywordProblem::TooLong},
      {.text = Repeat("a", 101),
       .google = KeywordProblem::TooLong,
       .microsoft = KeywordProblem::TooLong},
      {.text = Repeat(kEAcute, 100), .google = KeywordProblem::TooLong},
      {.text = Repeat(kEAcute, 101),
       .google = KeywordProblem::TooLong,
       .microsoft = KeywordProblem::TooLong},
      // a byte that starts no character still counts as one
      {.text = Repeat("\xE6\x97", 40)},
      {.text = Repeat("\xE6\x97", 40) + "x", .google = KeywordProblem::TooLong},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(CheckKeyword(c.text, Platform::GoogleAds), c.google);
    EXPECT_EQ(CheckKeyword(c.text, Platform::MicrosoftAdvertising), c.microsoft);
  }
}

TEST(CheckKeywordTest, WordsAreRunsBetweenSpaces) {
  const RuleCase cases[] = {
      {.text = Words(10)},
      {.text = Words(11), .google = KeywordProblem::TooManyWords},
      {.text = Words(30), .google = KeywordProblem::TooManyWords},
      // many spaces, few words
      {.text = "a" + Repeat(" ", 20) + "b"},
      {.text = Repeat("a  ", 10)},
      {.text = Repeat("a  ", 11), .google = KeywordProblem::TooManyWords},
      // only spaces separate words
      {.text = Repeat("a-", 15)},
      // a text too long and with too many words breaks the length rule first
      {.text = Repeat("abcdefgh ", 11), .google = KeywordProblem::TooLong},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(CheckKeyword(c.text, Platform::GoogleAds), c.google);
    EXPECT_EQ(CheckKeyword(c.text, Platform::MicrosoftAdvertising), c.microsoft);
  }
}

TEST(CheckKeywordTest, EmptyTextsAreRejectedEverywhere) {
  for (const std::string_view text : {"", " ", "   "}) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(CheckKeyword(text, Platform::GoogleAds), KeywordProblem::Empty);
    EXPECT_EQ(CheckKeyword(text, Platform::MicrosoftAdvertising), KeywordProblem::Empty);
  }
}

TEST(CheckKeywordTest, GoogleAdsRefusesItsListOfCharacters) {
  for (const char refused : std::string_view("!@%^*()={};~`<>?\\|,\"[]")) {
    for (const std::string& text :
         {std::string(1, refused), "cheap" + std::string(1, refused) + " hotels"}) {
      SCOPED_TRACE(testing::PrintToString(text));
      EXPECT_EQ(CheckKeyword(text, Platform::GoogleAds), KeywordProblem::CharacterNotAccepted);
      EXPECT_EQ(CheckKeyword(text, Platform::MicrosoftAdvertising), KeywordProblem::None);
    }
  }
  for (const std::string_view accepted :
       {"wi-fi", "c++", "b&b", "o'hare", "st. louis", "50$", "#1 hotel", "a/b", "a:b",
        "h\xC3\xB4tel", "\xE6\x97\xA5\xE6\x9C\xAC", "\xC2\xA1hola"}) {
    SCOPED_TRACE(testing::PrintToString(accepted));
    EXPECT_EQ(CheckKeyword(accepted, Platform::GoogleAds), KeywordProblem::None);
  }
}

TEST(CountTest, CharactersAndWords) {
  EXPECT_EQ(CountCharacters("caf\xC3\xA9 au lait"), 12u);
  EXPECT_EQ(CountWords("caf\xC3\xA9 au lait"), 3u);
  EXPECT_EQ(CountWords("  a  b  "), 2u);
  EXPECT_EQ(CountWords(""), 0u);
}

}  // namespace
}  // namespace tamberlo::platforms
