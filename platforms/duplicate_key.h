#pragma once

// The form in which an ad platform compares keyword texts.

#include <cstdint>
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

// A hash of DuplicateKey(text, platform): texts with the same key have the
// same hash. Nearly every keyword is ASCII letters and digits between single
// spaces, whose key is the text lower-cased: such a text is hashed as it is
// read, eight bytes at a time, and no key is written. `scratch` holds any
// other text's key.
//   DuplicateKeyHash("Fifth Ave", GoogleAds, s) == DuplicateKeyHash("fifth  ave.", GoogleAds, s)
std::uint64_t DuplicateKeyHash(std::string_view text, std::optional<Platform> platform,
                               std::string& scratch);

}  // namespace tamberlo::platforms
