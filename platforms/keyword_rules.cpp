#include "platforms/keyword_rules.h"

#include <algorithm>
#include <array>

#include "engine/utf8.h"

namespace tamberlo::platforms {
namespace {

// Every refused character is ASCII, so a byte table finds them without
// decoding; the bytes of multi-byte characters are 0x80 and above.
using ByteSet = std::array<bool, 256>;

constexpr ByteSet MakeByteSet(std::string_view characters) {
  ByteSet set{};
  for (const char c : characters) set[static_cast<unsigned char>(c)] = true;
  return set;
}

struct KeywordRules {
  std::size_t maxCharacters = 0;
  std::size_t maxWords = 0;  // 0: no limit
  ByteSet refusedCharacters{};
};

// Google Ads:
// - 80 characters and 10 words: the Google Ads API reference, KeywordInfo.text.
// - ! @ % ^ * ( ) = { } ; ~ ` < > ? \ | : the Search Ads 360 help page on the
//   characters keywords may contain; the comma: Google Ads help on negative
//   keywords.
// - " [ ] are match-type notation there; a text that still holds one after its
//   own notation is gone cannot be given to the platform as it is. + and - are
//   notation only at the start of a word, so they stay ("wi-fi").
constexpr KeywordRules kGoogleAdsRules{
    .maxCharacters = 80,
    .maxWords = 10,
    .refusedCharacters = MakeByteSet("!@%^*()={};~`<>?\\|,\"[]"),
};

// Microsoft Advertising:
// - 100 characters: the Bulk API reference, Keyword record, Keyword field.
// It states no word limit and no refused characters for keywords.
constexpr KeywordRules kMicrosoftAdvertisingRules{
    .maxCharacters = 100,
};

const KeywordRules& RulesOf(Platform platform) {
  return platform == Platform::MicrosoftAdvertising ? kMicrosoftAdvertisingRules : kGoogleAdsRules;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

bool HasRefusedCharacter(std::string_view text, const ByteSet& refused) {
  return std::any_of(text.begin(), text.end(),
                     [&refused](char c) { return refused[static_cast<unsigned char>(c)]; });
}

// No text has more characters than bytes, so most texts are settled by size.
bool IsTooLong(std::string_view text, std::size_t maxCharacters) {
  return text.size() > maxCharacters && CountCharacters(text) > maxCharacters;
}

// Likewise no text has more words than spaces plus one.
bool HasTooManyWords(std::string_view text, std::size_t maxWords) {
  if (maxWords == 0) return false;
  const auto spaces = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
  return spaces >= maxWords && CountWords(text) > maxWords;
}

}  // namespace

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    text.remove_prefix(CharLength(text));
    ++count;
  }
  return count;
}

std::size_t CountWords(std::string_view text) {
  std::size_t count = 0;
  bool inWord = false;
  for (const char c : text) {
    const bool wordCharacter = c != ' ';
    if (wordCharacter && !inWord) ++count;
    inWord = wordCharacter;
  }
  return count;
}

KeywordProblem CheckKeyword(std::string_view text, Platform platform) {
  const KeywordRules& rules = RulesOf(platform);
  if (IsBlank(text)) return KeywordProblem::Empty;
  if (IsTooLong(text, rules.maxCharacters)) return KeywordProblem::TooLong;
  if (HasTooManyWords(text, rules.maxWords)) return KeywordProblem::TooManyWords;
  if (HasRefusedCharacter(text, rules.refusedCharacters))
    return KeywordProblem::CharacterNotAccepted;
  return KeywordProblem::None;
}

}  // namespace tamberlo::platforms
