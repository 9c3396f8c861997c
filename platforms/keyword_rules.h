#pragma once

// What each ad platform accepts as a keyword's text, by its table in
// platform_rules.h.

#include <cstddef>
#include <string_view>

#include "platforms/platform_rules.h"

namespace tamberlo::platforms {

// The first rule a keyword breaks, in this order, or None.
enum class KeywordProblem {
  None,
  Empty,
  TooLong,
  TooManyWords,
  CharacterNotAccepted,       // one the platform refuses
  CharacterMayNotBeAccepted,  // one outside the only characters it lists
  BroadMatchModifier,         // "+word", no longer taken
};

// Checks a bare keyword text (as ParseKeywordLine gives it). Characters are
// UTF-8 code points (a byte that starts no well-formed sequence counts as
// one, and is a character the platform may not accept); words are as
// CountWords counts them.
//   "cheap hotels", GoogleAds               ->  None
//   81 times "é", GoogleAds                 ->  TooLong
//   "hotels (cheap)", GoogleAds             ->  CharacterNotAccepted
//   "hotels (cheap)", MicrosoftAdvertising  ->  None
//   "cheap\thotels", GoogleAds              ->  CharacterMayNotBeAccepted
//   "+cheap +hotels", GoogleAds             ->  BroadMatchModifier
KeywordProblem CheckKeyword(std::string_view text, Platform platform);

// The counts the rules are stated in. Words are runs between the platform's
// word separators (for Google Ads the space and the ideographic space, for
// Microsoft Advertising any white space).
//   "caf\xC3\xA9 au lait"             ->  12 characters, 3 words
//   "a\xC2\xA0" "b", GoogleAds            ->  1 word (the no-break space is no separator)
//   "a\xC2\xA0" "b", MicrosoftAdvertising ->  2 words
std::size_t CountCharacters(std::string_view text);
std::size_t CountWords(std::string_view text, Platform platform);

}  // namespace tamberlo::platforms
