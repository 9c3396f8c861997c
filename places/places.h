#pragma once

// Any country's places as affix words: the countries of ISO 3166, a country's
// first-level regions from Debian's iso-codes, read when they are asked for,
// and its largest cities from the table that ships with Tamberlo.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::places {

// Where the data is read from.
struct PlaceSources {
  // Holds iso-codes/json/ and locale/*/LC_MESSAGES/iso_3166-2.mo.
  std::string shareDirectory = "/usr/share";
  // The cities table, "cities.tsv" beside the programs.
  std::string citiesFile;
  // The memory one data file may take while it is read (0: no limit).
  std::size_t memoryBudget = 0;
};

enum class PlaceKind { Regions, Cities };

struct Country {
  std::string code;  // ISO 3166 alpha-2, "DE"
  std::string name;  // English, as iso-codes names it: "Germany"
};

// Every country of ISO 3166-1, by name. `error` says why there are none;
// `tooBig` when that is a data file too big for the memory budget
// ("/usr/share/iso-codes/json/iso_3166-1.json is too big to read").
struct Countries {
  std::vector<Country> countries;
  std::string error;
  bool tooBig = false;
};
Countries LoadCountries(const PlaceSources& sources);

// A country's places, ready as affix words. `error` says why there are none,
// `tooBig` as for Countries.
struct Places {
  std::vector<std::string> names;
  std::string error;
  bool tooBig = false;
};

// The first-level regions of `countryCode` (those without a parent in ISO
// 3166-2), by name. ISO names them in the country's language, in Latin
// letters where its script is another; where iso-codes translates a name
// into the country's first language in its own script, that is used.
//   "DE"  ->  "Baden-Württemberg", "Bayern", ..., "Thüringen"
//   "RU"  ->  "Алтайский край", ... (ISO's own "Altajskij kraj" without a translation)
Places LoadRegions(std::string_view countryCode, const PlaceSources& sources);

// Up to 100 of the country's largest cities, largest first, as GeoNames
// names them (often the English name: "Munich", "Köln").
Places LoadCities(std::string_view countryCode, const PlaceSources& sources);

Places LoadPlaces(std::string_view countryCode, PlaceKind kind, const PlaceSources& sources);

// "regions" or "cities".
std::optional<PlaceKind> PlaceKindNamed(std::string_view name);

// The names joined by CR LF, none after the last, as the place buttons put
// their lists into the Prefix/Append tab.
//   {"Bayern", "Berlin"}  ->  "Bayern\r\nBerlin"
std::string JoinPlaceNames(const std::vector<std::string>& names);

// An ISO 3166-2 name as a searcher would type it: no alternative name in
// brackets, no note in parentheses, no asterisk, and ISO's inverted
// "name, generic term" put back in order.
//   "Catalunya [Cataluña]"  ->  "Catalunya"
//   "Adygeja, Respublika"   ->  "Respublika Adygeja"
std::string KeywordName(std::string_view isoName);

}  // namespace tamberlo::places
