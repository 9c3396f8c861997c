#pragma once

// What each ad platform documents about keywords and names, one table per
// platform: the limits, the characters it refuses or accepts, how it tells
// words apart and which keywords it counts as the same. The sources are in
// platform_rules.cpp, beside each value.

#include <cstddef>
#include <span>
#include <string_view>

namespace tamberlo::platforms {

enum class Platform { GoogleAds, MicrosoftAdvertising };

// What a platform makes of a character it ignores when it compares keywords.
enum class IgnoredAs {
  WordBreak,  // as if it were a space: "bike-repair" is "bike repair"
  Nothing,    // as if it were not there: "he.llo" is "hello"
};

struct IgnoredCharacter {
  char32_t character = 0;
  IgnoredAs as = IgnoredAs::WordBreak;
};

// The Unicode normalization a platform compares keywords after.
enum class Normalization { Nfc };

struct PlatformRules {
  std::string_view name{};

  // Limits, in Unicode characters and words; 0 where none is documented.
  std::size_t maxKeywordCharacters = 0;
  std::size_t maxKeywordWords = 0;
  std::size_t maxCampaignNameCharacters = 0;
  std::size_t maxAdGroupNameCharacters = 0;

  // Characters the platform refuses in a keyword (all of them ASCII).
  std::string_view refusedCharacters{};
  // When the platform publishes only what it accepts: letters and combining
  // marks of any script, decimal digits, and these. A keyword with anything
  // else may be refused. Off when the platform publishes no such list.
  bool onlyListedCharacters = false;
  std::u32string_view listedCharacters{};
  // The characters that separate words. Empty: any Unicode white space.
  // With onlyListedCharacters, other white space is outside the list.
  std::u32string_view wordSeparators{};
  // "+word", the broad match modifier, is no longer taken.
  bool refusesBroadMatchModifier = false;

  // Two keywords are the same when their texts are after this normalization,
  // a full case fold, the ignored characters and white space runs made one
  // space (none at the ends).
  Normalization normalization = Normalization::Nfc;
  std::span<const IgnoredCharacter> ignoredCharacters{};
  // An ignored apostrophe still counts before a final s or t: "men's".
  bool keepsApostropheBeforeSOrT = false;
};

// The table of one platform.
//   RulesOf(Platform::GoogleAds).maxKeywordWords  ->  10
const PlatformRules& RulesOf(Platform platform);

}  // namespace tamberlo::platforms
