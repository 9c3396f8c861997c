#include "places/places.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "places/mo_catalog.h"

namespace tamberlo::places {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void PutWord(std::string& out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

// A little-endian catalog of `pairs`, laid out as msgfmt lays it out.
std::string MoFile(const std::map<std::string, std::string>& pairs) {
  const auto count = static_cast<std::uint32_t>(pairs.size());
  std::string header;
  std::string strings;
  const std::uint32_t stringsAt = 28 + 16 * count;
  std::string originals;
  std::string translations;
  for (const auto& [from, to] : pairs) {
    PutWord(originals, static_cast<std::uint32_t>(from.size()));
    PutWord(originals, stringsAt + static_cast<std::uint32_t>(strings.size()));
    strings += from + '\0';
  }
  for (const auto& [from, to] : pairs) {
    PutWord(translations, static_cast<std::uint32_t>(to.size()));
    PutWord(translations, stringsAt + static_cast<std::uint32_t>(strings.size()));
    strings += to + '\0';
  }
  for (std::uint32_t word : {0x950412deu, 0u, count, 28u, 28 + 8 * count, 0u, 0u}) {
    PutWord(header, word);
  }
  return header + originals + translations + strings;
}

// A small iso-codes tree and cities table: Russia with Cyrillic translations
// for some regions, Belgium whose Dutch catalog would rename Walloon places,
// India without a catalog of its language, Aruba without regions.
class PlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tamberlo-places.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    WriteFile(root_ / "share/iso-codes/json/iso_3166-1.json", R"({"3166-1": [
      {"alpha_2": "RU", "name": "Russian Federation"},
      {"alpha_2": "BE", "name": "Belgium"},
      {"alpha_2": "IN", "name": "India"},
      {"alpha_2": "AX", "name": "Åland Islands"},
      {"alpha_2": "KR", "name": "Korea, Republic of", "common_name": "South Korea"},
      {"alpha_2": "AW", "name": "Aruba"}]})");
    WriteFile(root_ / "share/iso-codes/json/iso_3166-2.json", R"({"3166-2": [
      {"code": "RU-AL", "name": "Altaj, Respublika", "type": "Republic"},
      {"code": "RU-AMU", "name": "Amurskaja oblast'", "type": "Administrative region"},
      {"code": "RU-MOW", "name": "Moskva", "type": "Autonomous city"},
      {"code": "BE-WAL", "name": "wallonne, Région", "type": "Region"},
      {"code": "BE-WLG", "name": "Liège", "type": "Province", "parent": "WAL"},
      {"code": "BE-BRU", "name": "Brussels Hoofdstedelijk Gewest", "type": "Region"},
      {"code": "IN-AS", "name": "Assam", "type": "State"},
      {"code": "IN-AN", "name": "Andaman and Nicobar Islands", "type": "Union territory"}]})");
    WriteFile(root_ / "share/locale/ru/LC_MESSAGES/iso_3166-2.mo",
              MoFile({{"Altaj, Respublika", "Республика Алтай"}, {"Moskva", "Москва"}}));
    WriteFile(root_ / "share/locale/nl/LC_MESSAGES/iso_3166-2.mo",
              MoFile({{"wallonne, Région", "Waals Gewest"}}));
    WriteFile(root_ / "cities.tsv",
              "# comment\nAW\tnl\nBE\tnl\tBrussels\tAntwerpen\tGent\nIN\thi\tMumbai\tDelhi\n"
              "RU\tru\tMoscow\tSaint Petersburg\n");
    sources_.shareDirectory = (root_ / "share").string();
    sources_.citiesFile = (root_ / "cities.tsv").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  PlaceSources sources_;
};

TEST_F(PlacesTest, RegionsInTheCountrysOwnLanguage) {
  struct Row {
    std::string country;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      // Cyrillic where the Russian catalog has the name, ISO's spelling where
      // it has none; sorted by name.
      {"RU", {"Amurskaja oblast'", "Москва", "Республика Алтай"}},
      // A translation in Latin letters is another language, not the
      // country's own script: ISO's names stay. Provinces under a region are
      // not first-level.
      {"BE", {"Brussels Hoofdstedelijk Gewest", "Région wallonne"}},
      // No catalog of Hindi: ISO's names, here English.
      {"IN", {"Andaman and Nicobar Islands", "Assam"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.country);
    const Places places = LoadRegions(row.country, sources_);
    EXPECT_EQ(places.error, "");
    EXPECT_EQ(places.names, row.names);
  }
}

TEST_F(PlacesTest, CitiesComeFromTheTableLargestFirst) {
  const Places places = LoadPlaces("BE", PlaceKind::Cities, sources_);
  EXPECT_EQ(places.error, "");
  EXPECT_EQ(places.names, (std::vector<std::string>{"Brussels", "Antwerpen", "Gent"}));
  EXPECT_EQ(JoinPlaceNames(places.names), "Brussels\r\nAntwerpen\r\nGent");
}

TEST_F(PlacesTest, WhatCannotBeGivenSaysWhy) {
  struct Row {
    std::string country;
    PlaceKind kind;
    std::string error;
  };
  const Row rows[] = {
      {"XX", PlaceKind::Regions, "no country XX in ISO 3166"},
      {"XX", PlaceKind::Cities, "no country XX in ISO 3166"},
      {"AW", PlaceKind::Regions, "iso-codes lists no regions of Aruba"},
      {"AW", PlaceKind::Cities, "Tamberlo's table has no cities of Aruba"},
      {"AX", PlaceKind::Cities, "no country AX in " + (root_ / "cities.tsv").string()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.country);
    const Places places = LoadPlaces(row.country, row.kind, sources_);
    EXPECT_EQ(places.error, row.error);
    EXPECT_TRUE(places.names.empty());
  }
  fs::remove(root_ / "share/iso-codes/json/iso_3166-1.json");
  EXPECT_EQ(LoadRegions("RU", sources_).error,
            "cannot read " + (root_ / "share/iso-codes/json/iso_3166-1.json").string() +
                " (is the iso-codes package installed?)");
}

TEST_F(PlacesTest, ADataFileTooBigForTheBudgetIsRefusedByName) {
  // The JSON is budgeted for its parsed tree, several times the file.
  sources_.memoryBudget = 16000;
  ASSERT_EQ(LoadRegions("RU", sources_).error, "");
  struct Row {
    std::string file;
    PlaceKind kind;
  };
  const Row rows[] = {
      {"share/iso-codes/json/iso_3166-1.json", PlaceKind::Cities},
      {"share/iso-codes/json/iso_3166-2.json", PlaceKind::Regions},
      {"share/locale/ru/LC_MESSAGES/iso_3166-2.mo", PlaceKind::Regions},
      {"cities.tsv", PlaceKind::Cities},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const fs::path path = root_ / row.file;
    std::ifstream in(path, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    // Still a valid file of its kind, only larger.
    const char pad = row.file == "cities.tsv" ? '#' : ' ';
    WriteFile(path, original + '\n' + std::string(20000, pad) + '\n');
    const Places places = LoadPlaces("RU", row.kind, sources_);
    EXPECT_TRUE(places.tooBig);
    EXPECT_EQ(places.error, path.string() + " is too big to read");
    EXPECT_TRUE(places.names.empty());
    EXPECT_EQ(LoadCountries(sources_).tooBig, row.file.ends_with("3166-1.json"));
    sources_.memoryBudget = 0;
    EXPECT_FALSE(LoadPlaces("RU", row.kind, sources_).tooBig);
    sources_.memoryBudget = 16000;
    WriteFile(path, original);
  }
}

TEST_F(PlacesTest, CountriesByTheirCommonName) {
  const Countries all = LoadCountries(sources_);
  ASSERT_EQ(all.error, "");
  std::vector<std::string> names;
  for (const Country& country : all.countries) names.push_back(country.code + " " + country.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"AX Åland Islands", "AW Aruba", "BE Belgium", "IN India",
                                      "RU Russian Federation", "KR South Korea"}));
}

TEST_F(PlacesTest, NamesSortWhereAReaderLooksForThem) {
  struct Row {
    std::string language;
    std::vector<std::string> sorted;
  };
  const Row rows[] = {
      // Marks set aside, and Ł, which Unicode does not decompose, under L.
      {"Polish",
       {"Dolnośląskie", "Kujawsko-pomorskie", "Łódzkie", "Małopolskie", "Mazowieckie", "Pomorskie",
        "Śląskie", "Warmińsko-mazurskie"}},
      {"Czech", {"České Budějovice", "Děčín", "Praha", "Řevnice", "Sokolov", "Ústí nad Labem"}},
      // The dotted İ and the dotless ı both under I.
      {"Turkish",
       {"Bursa", "Çanakkale", "Iğdır", "İstanbul", "Kırıkkale", "Kırklareli", "Sakarya",
        "Şanlıurfa", "Zonguldak"}},
      // ß as ss.
      {"German", {"Baden-Württemberg", "Bayern", "Gießen", "Gifhorn", "Offenburg", "Öhringen"}},
      // Two marks on one letter, and Đ under D.
      {"Vietnamese",
       {"Bạc Liêu", "Bắc Ninh", "Cao Bằng", "Đà Nẵng", "Đắk Lắk", "Hà Nội", "Hải Phòng"}},
      // Other scripts keep their marks: Й is a letter of its own after И.
      {"Russian", {"Иркутская область", "Йошкар-Ола", "Калужская область"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    std::string json = R"({"3166-1": [)";
    for (std::size_t i = row.sorted.size(); i-- > 0;) {
      json += std::string(R"({"alpha_2": "Q)") + static_cast<char>('A' + i) + R"(", "name": ")" +
              row.sorted[i] + (i == 0 ? R"("}]})" : R"("},)");
    }
    WriteFile(root_ / "share/iso-codes/json/iso_3166-1.json", json);
    const Countries all = LoadCountries(sources_);
    ASSERT_EQ(all.error, "");
    std::vector<std::string> names;
    for (const Country& country : all.countries) names.push_back(country.name);
    EXPECT_EQ(names, row.sorted);
  }
}

TEST(KeywordName, IsoSpellingsBecomeSearchTerms) {
  const std::pair<std::string, std::string> rows[] = {
      {"Bayern", "Bayern"},
      {"Catalunya [Cataluña]", "Catalunya"},
      {"Stockholms län [SE-01]", "Stockholms län"},
      {"Nafarroako Foru Komunitatea*", "Nafarroako Foru Komunitatea"},
      {"Guyane (française)", "Guyane"},
      {"Murcia, Región de", "Región de Murcia"},
      {"Găgăuzia, Unitatea teritorială autonomă (UTAG)", "Unitatea teritorială autonomă Găgăuzia"},
      {"San Andrés, Providencia y Santa Catalina", "San Andrés, Providencia y Santa Catalina"},
      {"Southern Nations, Nationalities and Peoples",
       "Southern Nations, Nationalities and Peoples"},
  };
  for (const auto& [iso, keyword] : rows) {
    SCOPED_TRACE(iso);
    EXPECT_EQ(KeywordName(iso), keyword);
  }
}

TEST(MoCatalog, BrokenOrMissingCatalogsGiveNothing) {
  const std::string dir = (fs::temp_directory_path() / "tamberlo-mo-test").string();
  fs::create_directories(dir);
  const std::set<std::string, std::less<>> wanted = {"a"};
  const std::string good = MoFile({{"a", "b"}});
  for (const std::string& bytes :
       {std::string("not a catalog"), good.substr(0, 30), good.substr(0, good.size() - 3)}) {
    WriteFile(dir + "/x.mo", bytes);
    EXPECT_TRUE(ReadTranslations(dir + "/x.mo", wanted).empty());
  }
  EXPECT_TRUE(ReadTranslations(dir + "/missing.mo", wanted).empty());
  WriteFile(dir + "/x.mo", good);
  EXPECT_EQ(ReadTranslations(dir + "/x.mo", wanted).at("a"), "b");
  fs::remove_all(dir);
}

// The installed iso-codes and the shipped table, as users get them.
TEST(InstalledPlaces, GermanyHasItsLaenderAndCities) {
  PlaceSources sources;
  sources.citiesFile = TAMBERLO_CITIES_TABLE;
  if (!fs::exists(sources.shareDirectory + "/iso-codes/json/iso_3166-2.json")) {
    GTEST_SKIP() << "iso-codes is not installed";
  }
  const Places regions = LoadRegions("DE", sources);
  EXPECT_EQ(regions.names.size(), 16u);
  EXPECT_NE(std::find(regions.names.begin(), regions.names.end(), "Bayern"), regions.names.end());
  const Places cities = LoadCities("DE", sources);
  ASSERT_FALSE(cities.names.empty());
  EXPECT_EQ(cities.names.front(), "Berlin");
}

TEST(InstalledPlaces, TheCitiesTableCoversEveryCountry) {
  PlaceSources sources;
  sources.citiesFile = TAMBERLO_CITIES_TABLE;
  const Countries all = LoadCountries(sources);
  if (!all.error.empty()) GTEST_SKIP() << all.error;
  EXPECT_EQ(all.countries.size(), 249u);
  std::ifstream table(TAMBERLO_CITIES_TABLE);
  std::set<std::string> rows;
  for (std::string line; std::getline(table, line);) {
    if (line.starts_with('#')) continue;
    rows.insert(line.substr(0, 2));
    std::size_t fields = 1;
    for (char c : line) fields += c == '\t' ? 1 : 0;
    EXPECT_LE(fields, 102u) << line.substr(0, 2);
  }
  for (const Country& country : all.countries)
    EXPECT_TRUE(rows.contains(country.code)) << country.code;
}

}  // namespace
}  // namespace tamberlo::places
