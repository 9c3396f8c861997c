#pragma once

// What each ad platform accepts as a keyword's text.

#include <cstddef>
#include <string_view>

namespace tamberlo::platforms {

enum class Platform { GoogleAds, MicrosoftAdvertising };

// The first rule a keyword breaks, in this order, or None.
enum class KeywordProblem { None, Empty, TooLong, TooManyWords, CharacterNotAccepted };

// Checks a bare keyword text (as ParseKeywordLine gives it). Characters are
// UTF-8 code points (a byte that starts no well-formed sequence counts as
// one); words are runs of anything but the space.
//   "cheap hotels", GoogleAds         ->  None
//   81 times "é", GoogleAds           ->  TooLong
//   "hotels (cheap)", GoogleAds       ->  CharacterNotAccepted
//   "hotels (cheap)", MicrosoftAdvertising  ->  None
KeywordProblem CheckKeyword(std::string_view text, Platform platform);

// The counts the rules are stated in.
//   "caf\xC3\xA9 au lait"  ->  12 characters, 3 words
std::size_t CountCharacters(std::string_view text);
std::size_t CountWords(std::string_view text);

}  // namespace tamberlo::platforms
