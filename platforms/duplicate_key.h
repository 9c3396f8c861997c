#pragma once

// The form in which an ad platform compares keyword texts.

#include <optional>
#include <string>
#include <string_view>

#include "platforms/platform_rules.h"

namespace tamberlo::platforms {

// Writes into `out` the key of a bare keyword text: two texts the platform
// counts as the same keyword have the same key. The key is the text in the
// platform's normalization, fully case-folded, with its ignored characters
// read as a space or dropped and every run of white space made one space,
// none at the ends (see PlatformRules). Without a platform the key is both
// platforms' keys together, so only texts both count as the same share it.
// A text that is not UTF-8 is keyed by its bytes, ASCII lower-cased.
// `out` is overwritten, so a caller can reuse it.
//   "Fifth  Ave.", GoogleAds             ->  "fifth ave"
//   "ŁÓDŹ", GoogleAds                    ->  "łódź"
//   "bed & breakfast", MicrosoftAdvertising ->  "bed breakfast"
//   "men's", MicrosoftAdvertising        ->  "men's"
void DuplicateKey(std::string_view text, std::optional<Platform> platform, std::string& out);

}  // namespace tamberlo::platforms
