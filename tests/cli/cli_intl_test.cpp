// tamberlo-cli's ways beyond the USA and two word groups: any country's
// places as affix words, and the mixing of any number of word groups.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace tamberlo::cli_testing {
namespace {

const std::string kPlacesData = std::string(TAMBERLO_SOURCE_DIR) + "/resources/places";

bool IsoCodesInstalled() {
  return std::filesystem::exists("/usr/share/iso-codes/json/iso_3166-2.json");
}

TEST(CliPlaces, CountriesPlacesJoinTheAffixWords) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  const TempDir dir;
  dir.Write("k.txt", "hotel\n");
  dir.Write("a.txt", "cheap\n\n");
  struct Row {
    std::vector<std::string> args;
    std::string start;  // what the list starts with
    std::size_t lines;
  };
  const Row rows[] = {
      // Länder in German, after the affix file's own word.
      {{"--affix", "{dir}/a.txt", "--places", "DE:regions"},
       "hotel\nhotel cheap\nhotel Baden-Württemberg\nhotel Bayern\n",
       1 + 1 + 16},
      // A code in small letters is the same country; cities largest first.
      {{"--places", "de:cities"}, "hotel\nhotel Berlin\nhotel Hamburg\nhotel Munich\n", 1 + 100},
      // Repeated, in order.
      {{"--places", "DE:regions", "--places", "AT:regions"},
       "hotel\nhotel Baden-Württemberg\n",
       1 + 16 + 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[1]);
    std::vector<std::string> args = {"--keywords", "{dir}/k.txt", "--mode",   "append",
                                     "--lf",       "--data-dir",  kPlacesData};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const CliResult result = RunCli(args, dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(row.start)) << result.out.substr(0, 200);
    EXPECT_EQ(static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n')),
              row.lines);
  }
}

TEST(CliPlaces, BadChoicesAreUsageErrors) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  const TempDir dir;
  dir.Write("k.txt", "hotel\n");
  struct Row {
    std::string value;
    int exitCode;
    std::string err;
  };
  const Row rows[] = {
      {"XX:regions", 2,
       "tamberlo-cli: unknown country 'XX' in --places (use an ISO 3166 alpha-2 code, such as "
       "DE)\nTry 'tamberlo-cli --help' for more information.\n"},
      {"DE", 2,
       "tamberlo-cli: invalid --places 'DE' (use COUNTRY:regions or COUNTRY:cities, such as "
       "DE:regions)\nTry 'tamberlo-cli --help' for more information.\n"},
      {"DEU:regions", 2,
       "tamberlo-cli: invalid --places 'DEU:regions' (use COUNTRY:regions or COUNTRY:cities, "
       "such as DE:regions)\nTry 'tamberlo-cli --help' for more information.\n"},
      {"DE:towns", 2,
       "tamberlo-cli: invalid --places 'DE:towns' (use COUNTRY:regions or COUNTRY:cities, such "
       "as DE:regions)\nTry 'tamberlo-cli --help' for more information.\n"},
      // A real country that ISO gives no regions: said, nothing built.
      {"AW:regions", 2, "tamberlo-cli: iso-codes lists no regions of Aruba\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    const CliResult result =
        RunCli({"--keywords", "{dir}/k.txt", "--data-dir", kPlacesData, "--places", row.value},
               dir.path());
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.out, "");
  }
}

TEST(CliGroups, GroupsMixInOrder) {
  const TempDir dir;
  dir.Write("1.txt", "günstig\n\nbillig\n");
  dir.Write("2.txt", "Hotel\n");
  dir.Write("3.txt", "München\r\nBerlin\r\n");
  dir.Write("s.txt", "Hotel=Pension\n");
  const CliResult result = RunCli({"--group", "{dir}/1.txt", "--group", "{dir}/2.txt", "--group",
                                   "-", "--substitutions", "{dir}/s.txt", "--quoted", "--lf"},
                                  dir.path(), "München\nBerlin\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The mix, its lines rewritten, then the phrase-match block of both.
  EXPECT_EQ(result.out,
            "günstig Hotel München\ngünstig Hotel Berlin\nHotel München\nHotel Berlin\n"
            "billig Hotel München\nbillig Hotel Berlin\n"
            "günstig Pension München\ngünstig Pension Berlin\nPension München\nPension Berlin\n"
            "billig Pension München\nbillig Pension Berlin\n"
            "\"günstig Hotel München\"\n\"günstig Hotel Berlin\"\n\"Hotel München\"\n"
            "\"Hotel Berlin\"\n\"billig Hotel München\"\n\"billig Hotel Berlin\"\n"
            "\"günstig Pension München\"\n\"günstig Pension Berlin\"\n\"Pension München\"\n"
            "\"Pension Berlin\"\n\"billig Pension München\"\n\"billig Pension Berlin\"\n");
}

TEST(CliGroups, GroupsReplaceTheKeywordsAndAffixWords) {
  const TempDir dir;
  dir.Write("g.txt", "a\n");
  const std::string help = "\nTry 'tamberlo-cli --help' for more information.\n";
  const std::string mixesItsOwn =
      "tamberlo-cli: --group mixes its own words: --keywords, --affix, --places and --mode do "
      "not go with it" +
      help;
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } rows[] = {
      {{"--group", "{dir}/g.txt", "--keywords", "{dir}/g.txt"}, 2, mixesItsOwn},
      {{"--group", "{dir}/g.txt", "--affix", "{dir}/g.txt"}, 2, mixesItsOwn},
      {{"--group", "{dir}/g.txt", "--mode", "prefix"}, 2, mixesItsOwn},
      {{"--group", "{dir}/g.txt", "--places", "DE:regions"}, 2, mixesItsOwn},
      {{"--group", "{dir}/g.txt", "--format", "google-ads-editor", "--campaign", "C", "--ad-group",
        "{keyword}", "--group-by", "keyword"},
       2,
       "tamberlo-cli: --group-by does not go with --group: mixed lines have no seed or affix "
       "word" +
           help},
      {{"--group", "-", "--group", "-"},
       2,
       "tamberlo-cli: only one of --group and --substitutions can read \"-\"" + help},
      {{"--group", "{dir}/g.txt", "--group", "{dir}/missing.txt"},
       2,
       "tamberlo-cli: cannot read {dir}/missing.txt: No such file or directory\n"},
      {{"--group", "{dir}/g.txt", "--group", "/dev/null"}, 1, "Word group 2 has no words\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[2]);
    const CliResult result = RunCli(row.args, dir.path());
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.err, Expand(row.err, dir.path()));
    EXPECT_EQ(result.out, "");
  }
}

TEST(CliTypos, KindsAndKeyboards) {
  const TempDir dir;
  dir.Write("k.txt", "Zug hotel\n");
  const std::string help = "\nTry 'tamberlo-cli --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // the start of it
    std::string err;
  } rows[] = {
      {{"--typos", "missing-space,wrong-vowel"}, 0, "Zug hotel\nzughotel\nzag hotel\n", ""},
      // On QWERTZ the Z of Zug has T, G, H, U, 7 and 6 around it.
      {{"--all-typos", "--keyboard", "de"}, 0, "Zug hotel\ntug hotel\ngug hotel\nhug hotel\n", ""},
      {{"--typos", "inserted-key", "--keyboard", "us"},
       0,
       "Zug hotel\nxzug hotel\nzxug hotel\n",
       ""},
      {{"--typos", "missing-space,"},
       2,
       "",
       "tamberlo-cli: invalid --typos kind '' (use replaced-key, dropped, swapped, doubled, "
       "missing-space, inserted-key or wrong-vowel)" +
           help},
      {{"--keyboard", "dvorak"},
       2,
       "",
       "tamberlo-cli: invalid --keyboard 'dvorak' (use us, uk, de, fr or es)" + help},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[1]);
    std::vector<std::string> args = {"--keywords", "{dir}/k.txt", "--lf"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const CliResult result = RunCli(args, dir.path());
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_TRUE(result.out.starts_with(row.out)) << result.out.substr(0, 100);
    EXPECT_EQ(result.err, row.err);
  }
}

}  // namespace
}  // namespace tamberlo::cli_testing
