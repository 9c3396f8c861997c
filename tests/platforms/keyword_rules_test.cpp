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
      // (an emoji is no letter: Google Ads may not take it, whatever its length)
      {.text = Repeat(kGrin, 80), .google = KeywordProblem::CharacterMayNotBeAccepted},
      {.text = Repeat(kGrin, 81), .google = KeywordProblem::TooLong},
      {.text = "a" + Repeat(kGrin, 79), .google = KeywordProblem::CharacterMayNotBeAccepted},
      {.text = Repeat("a", 100), .google = KeywordProblem::TooLong},
      {.text = Repeat("a", 101),
       .google = KeywordProblem::TooLong,
       .microsoft = KeywordProblem::TooLong},
      {.text = Repeat(kEAcute, 100), .google = KeywordProblem::TooLong},
      {.text = Repeat(kEAcute, 101),
       .google = KeywordProblem::TooLong,
       .microsoft = KeywordProblem::TooLong},
      // a byte that starts no character still counts as one (and is no
      // character either platform can be given)
      {.text = Repeat("\xE6\x97", 40),
       .google = KeywordProblem::CharacterMayNotBeAccepted,
       .microsoft = KeywordProblem::CharacterMayNotBeAccepted},
      {.text = Repeat("\xE6\x97", 40) + "x",
       .google = KeywordProblem::TooLong,
       .microsoft = KeywordProblem::CharacterMayNotBeAccepted},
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
        "h\xC3\xB4tel", "\xE6\x97\xA5\xE6\x9C\xAC"}) {
    SCOPED_TRACE(testing::PrintToString(accepted));
    EXPECT_EQ(CheckKeyword(accepted, Platform::GoogleAds), KeywordProblem::None);
  }
}

// The characters and words at the edges of each platform's rules: what
// Google Ads lists as accepted (letters, digits, the space, the ideographic
// space and # $ & _ - ' + . / :), what it refuses, and Microsoft
// Advertising, which documents neither and parts words at any white space.
TEST(CheckKeywordTest, CharactersAndWordSeparatorsAtTheEdges) {
  constexpr KeywordProblem kNotListed = KeywordProblem::CharacterMayNotBeAccepted;
  const auto joined = [](std::string_view separator) {
    std::string text = "w";
    for (int i = 1; i < 11; ++i) text.append(separator).append("w");
    return text;
  };
  const RuleCase cases[] = {
      // white space: only the space and the ideographic space part words for
      // Google Ads; the others are outside its list
      {.text = "cheap\thotel", .google = kNotListed},
      {.text = "cheap\xC2\xA0hotel", .google = kNotListed},      // no-break space
      {.text = "cheap\xE2\x80\x89hotel", .google = kNotListed},  // thin space
      {.text = "cheap\xE3\x80\x80hotel"},                        // ideographic space
      {.text = joined("\xE3\x80\x80"), .google = KeywordProblem::TooManyWords},
      {.text = joined("\t"), .google = kNotListed},  // one word, but a tab
      {.text = joined("\xC2\xA0"), .google = kNotListed},
      // symbols and punctuation outside the list
      {.text = "hotel deals \xF0\x9F\x98\x80", .google = kNotListed},  // emoji
      {.text = "50\xE2\x82\xAC hotel", .google = kNotListed},          // euro sign
      {.text = "men\xE2\x80\x99s shoes", .google = kNotListed},        // curly apostrophe
      {.text = "\xE2\x80\x9C"
               "cheap\xE2\x80\x9D",
       .google = kNotListed},                                       // curly quotes
      {.text = "paris \xE2\x80\x93 london", .google = kNotListed},  // en dash
      {.text = "paris \xE2\x80\x94 london", .google = kNotListed},  // em dash
      {.text = "acme\xE2\x84\xA2", .google = kNotListed},           // trade mark sign
      {.text = "m\xC2\xB2", .google = kNotListed},                  // superscript two
      {.text = "\xC2\xA1hola", .google = kNotListed},               // inverted exclamation
      // letters, marks and digits of every script, and the listed ASCII
      {.text = "caf\xC3\xA9 cafe\xCC\x81"},                          // é composed, decomposed
      {.text = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},  // Москва
      {.text = "\xD9\xA3 \xE0\xA4\x95\xE0\xA4\xBF"},                 // Arabic-Indic 3, Devanagari
      {.text = "a#b$c&d_e-f'g+h.i/j:k"},
      // refused beats outside the list
      {.text = "\xE2\x80\x9C"
               "cheap!",
       .google = KeywordProblem::CharacterNotAccepted},
      // the broad match modifier: a word that starts with "+"
      {.text = "+cheap +hotel", .google = KeywordProblem::BroadMatchModifier},
      {.text = "cheap +hotel", .google = KeywordProblem::BroadMatchModifier},
      {.text = "cheap\xE3\x80\x80+hotel", .google = KeywordProblem::BroadMatchModifier},
      {.text = "c++ books"},
      {.text = "a + b"},
      {.text = "1+1"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(CheckKeyword(c.text, Platform::GoogleAds), c.google);
    EXPECT_EQ(CheckKeyword(c.text, Platform::MicrosoftAdvertising), c.microsoft);
  }
}

TEST(CountTest, CharactersAndWords) {
  struct Case {
    std::string_view text;
    std::size_t googleWords;
    std::size_t microsoftWords;
  };
  const Case cases[] = {
      {"caf\xC3\xA9 au lait", 3, 3},
      {"  a  b  ", 2, 2},
      {"", 0, 0},
      {"a\tb\xC2\xA0"
       "c\xE2\x80\xA8"
       "d",
       1, 4},
      {"a\xE3\x80\x80"
       "b",
       2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(CountWords(c.text, Platform::GoogleAds), c.googleWords);
    EXPECT_EQ(CountWords(c.text, Platform::MicrosoftAdvertising), c.microsoftWords);
  }
  EXPECT_EQ(CountCharacters("caf\xC3\xA9 au lait"), 12u);
}

}  // namespace
}  // namespace tamberlo::platforms
