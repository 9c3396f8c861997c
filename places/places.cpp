#include "places/places.h"

#include <utf8proc.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "places/data_file.h"
#include "places/mo_catalog.h"

namespace tamberlo::places {

namespace {

using Json = nlohmann::json;

std::string IsoCodesFile(const PlaceSources& sources, std::string_view name) {
  return sources.shareDirectory + "/iso-codes/json/" + std::string(name);
}

// The parsed tree of iso-codes' JSON takes about 6 times the file (2.8 MB for
// the 501 kB iso_3166-2.json); with room to spare:
constexpr std::uintmax_t kJsonTreeBytesPerFileByte = 8;

// The JSON file of iso-codes, or nullopt with `error` set.
std::optional<Json> ReadIsoCodes(const std::string& path, const PlaceSources& sources,
                                 std::string& error) {
  CheckDataFileSize(path, sources.memoryBudget, kJsonTreeBytesPerFileByte);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path + " (is the iso-codes package installed?)";
    return std::nullopt;
  }
  Json json = Json::parse(file, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "cannot read " + path + ": not the JSON of iso-codes";
    return std::nullopt;
  }
  return json;
}

std::string StringField(const Json& entry, const char* field) {
  const auto it = entry.find(field);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Calls `visit` with each code point of UTF-8 text, U+FFFD for a byte that
// starts no character.
template <class Visit>
void ForEachCodePoint(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    utf8proc_int32_t point = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &point);
    at += length > 0 ? static_cast<std::size_t>(length) : 1;
    visit(length > 0 ? static_cast<char32_t>(point) : U'\uFFFD');
  }
}

// Latin and Greek, whose readers file a letter with a mark under the letter
// without it. Other scripts keep their marks: in Russian "й" is a letter of
// its own, in Hindi the vowel signs are marks.
bool FiledWithoutMarks(char32_t point) {
  return point < 0x400 || (point >= 0x1E00 && point <= 0x1FFF);
}

// Latin letters that Unicode does not decompose (after the case fold): a
// reader files them under the letter they are drawn from.
constexpr std::pair<char32_t, std::u32string_view> kUndecomposedLatin[] = {
    {U'ł', U"l"}, {U'ø', U"o"}, {U'đ', U"d"},  {U'ð', U"d"},  {U'ħ', U"h"},
    {U'ı', U"i"}, {U'ŧ', U"t"}, {U'æ', U"ae"}, {U'œ', U"oe"}, {U'þ', U"th"},
};

// Appends the code points utf8proc maps `point` to under `options`.
void AppendMapped(char32_t point, utf8proc_option_t options, std::u32string& key) {
  utf8proc_int32_t mapped[32];
  int lastBoundClass = 0;
  const utf8proc_ssize_t count = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(point), mapped, std::size(mapped), options, &lastBoundClass);
  if (count < 0 || count > static_cast<utf8proc_ssize_t>(std::size(mapped))) {
    key += point;
    return;
  }
  for (utf8proc_ssize_t i = 0; i < count; ++i) {
    const auto letter = static_cast<char32_t>(mapped[i]);
    const auto* base = std::find_if(std::begin(kUndecomposedLatin), std::end(kUndecomposedLatin),
                                    [letter](const auto& row) { return row.first == letter; });
    if (base == std::end(kUndecomposedLatin)) {
      key += letter;
    } else {
      key += base->second;
    }
  }
}

// What names are ordered by: case folded, and Latin and Greek letters
// without their marks, so "Łódzkie" stands among the L's and "İzmir" among
// the I's.
//   "Łódzkie"  ->  U"lodzkie"     "Đà Nẵng"  ->  U"da nang"
std::u32string SortKey(std::string_view name) {
  constexpr auto kFiledWithoutMarks = static_cast<utf8proc_option_t>(
      UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_STRIPMARK);
  std::u32string key;
  ForEachCodePoint(name, [&key](char32_t point) {
    AppendMapped(point, FiledWithoutMarks(point) ? kFiledWithoutMarks : UTF8PROC_CASEFOLD, key);
  });
  return key;
}

// Names are sorted as a reader expects: "Åland Islands" among the A's. Two
// names of one key ("Lodz", "Łódź") go by their bytes.
template <class Entry, class Name>
void SortByName(std::vector<Entry>& entries, Name name) {
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const std::u32string keyA = SortKey(name(a));
    const std::u32string keyB = SortKey(name(b));
    return keyA != keyB ? keyA < keyB : name(a) < name(b);
  });
}

// Whether the text has a letter of a script other than Latin: ISO spells
// such a country's names in Latin letters, and iso-codes' translation then
// gives them as its searchers write them.
bool HasNonLatinLetter(std::string_view text) {
  bool found = false;
  ForEachCodePoint(text, [&found](char32_t point) {
    const bool latinOrPunctuation = point < 0x370 || (point >= 0x1E00 && point <= 0x1EFF) ||
                                    (point >= 0x2000 && point <= 0x206F);
    found = found || !latinOrPunctuation;
  });
  return found;
}

struct CityRow {
  std::string language;
  std::vector<std::string> cities;
};

// The country's row of the cities table; nullopt with `error` set when the
// table cannot be read or has no row for it.
std::optional<CityRow> ReadCityRow(std::string_view countryCode, const PlaceSources& sources,
                                   std::string& error) {
  // Read by lines, but one line may be the whole file.
  CheckDataFileSize(sources.citiesFile, sources.memoryBudget);
  std::ifstream file(sources.citiesFile, std::ios::binary);
  if (!file) {
    error = "cannot read " + sources.citiesFile;
    return std::nullopt;
  }
  const std::string prefix = std::string(countryCode) + '\t';
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with(prefix)) continue;
    if (line.ends_with('\r')) line.pop_back();
    CityRow row;
    std::size_t field = 0;
    for (std::size_t start = prefix.size();; ++field) {
      const std::size_t tab = line.find('\t', start);
      std::string value = line.substr(start, tab == std::string::npos ? tab : tab - start);
      if (field == 0) {
        row.language = std::move(value);
      } else if (!value.empty()) {
        row.cities.push_back(std::move(value));
      }
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    return row;
  }
  error = "no country " + std::string(countryCode) + " in " + sources.citiesFile;
  return std::nullopt;
}

Countries ReadCountries(const PlaceSources& sources);

// The country's English name, or nullopt with `error` set.
std::optional<std::string> CountryName(std::string_view countryCode, const PlaceSources& sources,
                                       std::string& error) {
  Countries all = ReadCountries(sources);
  if (!all.error.empty()) {
    error = std::move(all.error);
    return std::nullopt;
  }
  for (Country& country : all.countries) {
    if (country.code == countryCode) return std::move(country.name);
  }
  error = "no country " + std::string(countryCode) + " in ISO 3166";
  return std::nullopt;
}

// Translations of `names` into the country's language: language_COUNTRY
// first (zh_TW for Taiwan), then the language alone.
std::map<std::string, std::string, std::less<>> TranslationsOf(
    const std::vector<std::string>& names, std::string_view countryCode, std::string_view language,
    const PlaceSources& sources) {
  if (language.empty()) return {};
  const std::set<std::string, std::less<>> wanted(names.begin(), names.end());
  for (const std::string& locale :
       {std::string(language) + "_" + std::string(countryCode), std::string(language)}) {
    auto found = ReadTranslations(
        sources.shareDirectory + "/locale/" + locale + "/LC_MESSAGES/iso_3166-2.mo", wanted,
        sources.memoryBudget);
    if (!found.empty()) return found;
  }
  return {};
}

Countries ReadCountries(const PlaceSources& sources) {
  Countries result;
  const auto json = ReadIsoCodes(IsoCodesFile(sources, "iso_3166-1.json"), sources, result.error);
  if (!json) return result;
  const auto list = json->find("3166-1");
  if (list == json->end() || !list->is_array()) {
    result.error = "cannot read " + IsoCodesFile(sources, "iso_3166-1.json") + ": no countries";
    return result;
  }
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    std::string code = StringField(entry, "alpha_2");
    std::string name = StringField(entry, "common_name");
    if (name.empty()) name = StringField(entry, "name");
    if (code.size() == 2 && !name.empty()) result.countries.push_back({code, name});
  }
  SortByName(result.countries,
             [](const Country& country) -> const std::string& { return country.name; });
  return result;
}

Places ReadRegions(std::string_view countryCode, const PlaceSources& sources) {
  Places result;
  const auto countryName = CountryName(countryCode, sources, result.error);
  if (!countryName) return result;
  const std::string path = IsoCodesFile(sources, "iso_3166-2.json");
  const auto json = ReadIsoCodes(path, sources, result.error);
  if (!json) return result;
  const auto list = json->find("3166-2");
  if (list == json->end() || !list->is_array()) {
    result.error = "cannot read " + path + ": no regions";
    return result;
  }
  const std::string prefix = std::string(countryCode) + '-';
  std::vector<std::string> isoNames;
  for (const Json& entry : *list) {
    if (!entry.is_object() || entry.contains("parent")) continue;
    if (!StringField(entry, "code").starts_with(prefix)) continue;
    if (std::string name = StringField(entry, "name"); !name.empty()) {
      isoNames.push_back(std::move(name));
    }
  }
  if (isoNames.empty()) {
    result.error = "iso-codes lists no regions of " + *countryName;
    return result;
  }
  // Only the language is wanted from the cities table; without it the
  // regions keep ISO's names.
  std::string ignored;
  const auto row = ReadCityRow(countryCode, sources, ignored);
  const auto translations =
      TranslationsOf(isoNames, countryCode, row ? row->language : "", sources);
  for (const std::string& isoName : isoNames) {
    const auto translation = translations.find(isoName);
    const bool ownScript =
        translation != translations.end() && HasNonLatinLetter(translation->second);
    result.names.push_back(KeywordName(ownScript ? translation->second : isoName));
  }
  SortByName(result.names, [](const std::string& name) -> const std::string& { return name; });
  return result;
}

Places ReadCities(std::string_view countryCode, const PlaceSources& sources) {
  Places result;
  const auto countryName = CountryName(countryCode, sources, result.error);
  if (!countryName) return result;
  auto row = ReadCityRow(countryCode, sources, result.error);
  if (!row) return result;
  if (row->cities.empty()) {
    result.error = "Tamberlo's table has no cities of " + *countryName;
    return result;
  }
  result.names = std::move(row->cities);
  return result;
}

// What `read` gives, or the file too big for the budget as the error.
template <class Result, class Read>
Result RefusingWhatIsTooBig(Read read) {
  try {
    return read();
  } catch (const DataFileTooBig& tooBig) {
    Result result;
    result.error = tooBig.path + " is too big to read";
    result.tooBig = true;
    return result;
  }
}

}  // namespace

Countries LoadCountries(const PlaceSources& sources) {
  return RefusingWhatIsTooBig<Countries>([&] { return ReadCountries(sources); });
}

Places LoadRegions(std::string_view countryCode, const PlaceSources& sources) {
  return RefusingWhatIsTooBig<Places>([&] { return ReadRegions(countryCode, sources); });
}

Places LoadCities(std::string_view countryCode, const PlaceSources& sources) {
  return RefusingWhatIsTooBig<Places>([&] { return ReadCities(countryCode, sources); });
}

Places LoadPlaces(std::string_view countryCode, PlaceKind kind, const PlaceSources& sources) {
  return kind == PlaceKind::Regions ? LoadRegions(countryCode, sources)
                                    : LoadCities(countryCode, sources);
}

std::optional<PlaceKind> PlaceKindNamed(std::string_view name) {
  if (name == "regions") return PlaceKind::Regions;
  if (name == "cities") return PlaceKind::Cities;
  return std::nullopt;
}

std::string JoinPlaceNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += "\r\n";
    text += name;
  }
  return text;
}

std::string KeywordName(std::string_view isoName) {
  std::string name(isoName);
  const auto dropSuffix = [&name](char open, char close) {
    if (!name.ends_with(close)) return;
    const std::size_t start = name.rfind(open);
    if (start != std::string::npos && start > 0) name.resize(start);
  };
  dropSuffix('[', ']');
  dropSuffix('(', ')');
  while (!name.empty() && (name.back() == ' ' || name.back() == '*')) name.pop_back();
  // "Murcia, Región de" is "Región de Murcia"; a comma in a list of names
  // ("San Andrés, Providencia y Santa Catalina") is no inversion.
  const std::size_t comma = name.find(", ");
  if (comma != std::string::npos && name.find(", ", comma + 2) == std::string::npos) {
    const std::string generic = name.substr(comma + 2);
    if (generic.find(" and ") == std::string::npos && generic.find(" y ") == std::string::npos) {
      name = generic + " " + name.substr(0, comma);
    }
  }
  return name;
}

}  // namespace tamberlo::places
