#include "platforms/duplicate_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamberlo::platforms {
namespace {

std::string KeyOf(std::string_view text, std::optional<Platform> platform) {
  std::string key;
  DuplicateKey(text, platform, key);
  return key;
}

// Whether each platform counts two texts as the same keyword, and the rule
// the answer rests on. Without a platform, only both agreeing makes a pair.
struct PairCase {
  std::string_view a;
  std::string_view b;
  bool google;
  bool microsoft;
  std::string_view rule;
};

constexpr PairCase kPairs[] = {
    // Case: a full case fold, in every script.
    {"\xC4\x86WIEK", "\xC4\x87wiek", true, true, "Ć folds to ć"},
    {"\xC5\x81\xC3\x93"
     "D\xC5\xB9",
     "\xC5\x82\xC3\xB3"
     "d\xC5\xBA",
     true, true, "ŁÓDŹ folds to łódź"},
    {"stra\xC3\x9F"
     "e",
     "STRASSE", true, true, "ß folds to ss"},
    {"\xC4\xB0stanbul", "i\xCC\x87stanbul", true, true, "İ folds to i and a combining dot"},
    {"\xC4\xB0stanbul", "istanbul", false, false, "İ keeps its dot"},
    {"\xC4\xB1spanak", "ispanak", false, false, "dotless ı is its own letter"},
    {"IRMAK", "\xC4\xB1rmak", false, false, "I folds to i, not to ı (no Turkish tailoring)"},
    {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true, true,
     "Σ and final ς both fold to σ"},
    {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true, true,
     "σ and ς are one letter"},
    {"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90",
     "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", true, true, "МОСКВА folds to москва"},
    {"\xEF\xBC\xA8\xEF\xBC\xAF\xEF\xBC\xB4\xEF\xBC\xA5\xEF\xBC\xAC",
     "\xEF\xBD\x88\xEF\xBD\x8F\xEF\xBD\x94\xEF\xBD\x85\xEF\xBD\x8C", true, true,
     "full-width capitals fold to full-width small letters"},
    {"\xEF\xBD\x88\xEF\xBD\x8F\xEF\xBD\x94\xEF\xBD\x85\xEF\xBD\x8C", "hotel", false, false,
     "NFC: full-width letters stay full-width"},
    {"\xEF\xBE\x8E\xEF\xBE\x83\xEF\xBE\x99", "\xE3\x83\x9B\xE3\x83\x86\xE3\x83\xAB", false, false,
     "NFC: half-width katakana stays half-width"},
    {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x80\x80\xE3\x83\x9B\xE3\x83\x86\xE3\x83\xAB",
     "\xE6\x9D\xB1\xE4\xBA\xAC \xE3\x83\x9B\xE3\x83\x86\xE3\x83\xAB", true, true,
     "the ideographic space is white space"},
    // Normalization: canonically equivalent texts are one text.
    {"caf\xC3\xA9", "cafe\xCC\x81", true, true, "NFC: é composed and decomposed"},
    {"sidewalk caf\xC3\xA9", "sidewalk cafe", false, false, "accents count"},
    // Spacing: runs of white space are one space, none at the ends.
    {"cheap hotel", "cheap  hotel", true, true, "a doubled space"},
    {"cheap hotel", "cheap\thotel", true, true, "a tab is white space"},
    {"cheap hotel", "cheap\xC2\xA0hotel", true, true, "a no-break space is white space"},
    {"bike repair", "bikerepair", false, false, "a space parts words"},
    // Google Ads ignores periods and dashes, as spaces.
    {"T-rex", "T rex", true, true, "a dash reads as a space"},
    {"Fifth Ave.", "Fifth Ave", true, true, "a final period is ignored"},
    {"he.llo", "he llo", true, false, "Google: a period reads as a space"},
    {"bed & breakfast", "bed breakfast", false, true, "Google counts &; Microsoft ignores it"},
    {"#1 hotel", "1 hotel", false, true, "Microsoft ignores #"},
    {"c++", "c", false, true, "Microsoft ignores +"},
    {"50% off", "50 off", false, true, "Microsoft ignores %"},
    // Microsoft Advertising drops periods and keeps 's and 't.
    {"he.llo", "hello", false, true, "Microsoft: a period is dropped"},
    {"men's shoes", "mens shoes", false, false, "Microsoft keeps the apostrophe of 's"},
    {"MEN'S", "men's", true, true, "capitals around the apostrophe"},
    {"don't", "dont", false, false, "Microsoft keeps the apostrophe of 't"},
    {"rock'n roll", "rock n roll", false, true, "Microsoft ignores other apostrophes"},
    {"o'sullivan", "o sullivan", false, true, "'s inside a word is no 's"},
    // Letters, digits and single spaces are hashed eight bytes at a time,
    // without a key: the same hash as the key of a text that needs one.
    {"ABCDEFG", "abcdefg.", true, true, "seven letters"},
    {"Abcdefgh", "abcdefgh.", true, true, "eight letters"},
    {"Abcdefgh 1", "abcdefgh  1", true, true, "nine bytes"},
    {"Hotels Boston 24 7", "hotels boston 24  7", true, true, "past sixteen bytes"},
    {"Hotels Boston 24 7", "hotels boston 24 8", false, false, "one byte apart"},
    {"abcdefgh", "abcdefg h", false, false, "a space parts words at the eighth byte"},
    {"abcdefg h", "abcdefg  h", true, true, "a doubled space across the eighth byte"},
};

std::uint64_t HashOf(std::string_view text, std::optional<Platform> platform) {
  std::string scratch;
  return DuplicateKeyHash(text, platform, scratch);
}

TEST(DuplicateKeyTest, PairsByPlatform) {
  for (const PairCase& c : kPairs) {
    SCOPED_TRACE(testing::Message() << c.rule << ": " << c.a << " / " << c.b);
    EXPECT_EQ(KeyOf(c.a, Platform::GoogleAds) == KeyOf(c.b, Platform::GoogleAds), c.google);
    EXPECT_EQ(
        KeyOf(c.a, Platform::MicrosoftAdvertising) == KeyOf(c.b, Platform::MicrosoftAdvertising),
        c.microsoft);
    EXPECT_EQ(KeyOf(c.a, std::nullopt) == KeyOf(c.b, std::nullopt), c.google && c.microsoft);
    // The same key has the same hash, and these keys apart have hashes apart.
    EXPECT_EQ(HashOf(c.a, Platform::GoogleAds) == HashOf(c.b, Platform::GoogleAds), c.google);
    EXPECT_EQ(
        HashOf(c.a, Platform::MicrosoftAdvertising) == HashOf(c.b, Platform::MicrosoftAdvertising),
        c.microsoft);
    EXPECT_EQ(HashOf(c.a, std::nullopt) == HashOf(c.b, std::nullopt), c.google && c.microsoft);
  }
}

// The key itself, where its form matters to a reader of the rules: the ASCII
// path and the Unicode path must agree on it.
TEST(DuplicateKeyTest, KeysAsWritten) {
  struct Case {
    std::string_view text;
    Platform platform;
    std::string_view key;
  };
  const Case cases[] = {
      // letters and digits between single spaces, the short way; blanks
      // at the ends or doubled take the long one
      {"Cheap Hotels 24", Platform::GoogleAds, "cheap hotels 24"},
      {"Cheap Hotels 24", Platform::MicrosoftAdvertising, "cheap hotels 24"},
      {" a  B ", Platform::MicrosoftAdvertising, "a b"},
      {"  Fifth  Ave. ", Platform::GoogleAds, "fifth ave"},
      {"  Fifth  Ave\xC3\x89. ", Platform::GoogleAds, "fifth ave\xC3\xA9"},
      {"-x-", Platform::GoogleAds, "x"},
      {"...", Platform::GoogleAds, ""},
      {"Bed & Breakfast!", Platform::MicrosoftAdvertising, "bed breakfast"},
      {"Bed & Br\xC3\xA9"
       "akfast!",
       Platform::MicrosoftAdvertising,
       "bed br\xC3\xA9"
       "akfast"},
      {"MEN'S", Platform::MicrosoftAdvertising, "men's"},
      {"M\xC3\x89N'S", Platform::MicrosoftAdvertising, "m\xC3\xA9n's"},
      // a dropped period neither hides a final 's nor leaves a mark unjoined
      {"MEN'S.", Platform::MicrosoftAdvertising, "men's"},
      {"A.\xCC\x88", Platform::MicrosoftAdvertising, "\xC3\xA4"},
      // not UTF-8: the bytes, ASCII lower-cased
      {"A\xFF"
       "B",
       Platform::GoogleAds,
       "a\xFF"
       "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(KeyOf(c.text, c.platform), c.key);
  }
}

}  // namespace
}  // namespace tamberlo::platforms
