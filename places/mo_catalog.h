#pragma once

// Reading a GNU gettext message catalog (.mo), as iso-codes ships its
// translations, without setting a locale.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tamberlo::places {

// The translations of `wanted` found in the catalog at `path`; a file that is
// missing or not a catalog gives none. A catalog bigger than `maxBytes` (0: no
// limit) throws DataFileTooBig before it is read.
//   iso_3166-2.mo of ru, {"Altajskij kraj"}  ->  {"Altajskij kraj": "Алтайский край"}
std::map<std::string, std::string, std::less<>> ReadTranslations(
    const std::string& path, const std::set<std::string, std::less<>>& wanted,
    std::size_t maxBytes = 0);

}  // namespace tamberlo::places
