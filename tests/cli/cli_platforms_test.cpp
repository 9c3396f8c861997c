// tamberlo-cli's options for the ad platforms: --format, --campaign,
// --ad-group, --check, --dedupe, --negative and --rejected.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace tamberlo::cli_testing {
namespace {

// Builds "Hotel\r\nhotel\r\ncheap, hotel" plus the quoted block with --quoted.
constexpr char kKeywords[] = "Hotel\nhotel\ncheap, hotel\n";

// tamberlo-cli --keywords {dir}/k.txt ARGS..., with kKeywords in k.txt.
CliResult RunOnKeywords(const TempDir& dir, const std::vector<std::string>& args) {
  dir.Write("k.txt", kKeywords);
  std::vector<std::string> all = {"--keywords", "{dir}/k.txt"};
  all.insert(all.end(), args.begin(), args.end());
  return RunCli(all, dir.path());
}

const std::string kGoogleHeader = "Campaign,Ad group,Keyword,Criterion Type\r\n";
const std::string kMicrosoftHeader =
    "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
    "Match Type,Bid,Name\r\nFormat Version,,,,,,,,,,,6.0\r\n";

struct PlatformCase {
  const char* name;
  std::vector<std::string> args;  // after --keywords {dir}/k.txt
  int exitCode = 0;
  std::string out{};
  std::string err{};
};

TEST(CliPlatforms, FormatsChecksDuplicatesAndNegatives) {
  const PlatformCase cases[] = {
      {.name = "--format text alone is the list as built",
       .args = {"--format", "text", "--quoted"},
       .out = "Hotel\r\nhotel\r\ncheap, hotel\r\n\"Hotel\"\r\n\"hotel\"\r\n\"cheap, hotel\""},
      {.name = "--format text with --lf",
       .args = {"--format", "text", "--lf"},
       .out = "Hotel\nhotel\ncheap, hotel\n"},
      {.name = "Google Ads Editor, names quoted where they must be",
       .args = {"--format", "google-ads-editor", "--campaign", "Hotels \"US\"", "--ad-group",
                "Cheap, all", "--bracketed"},
       .out = kGoogleHeader + "\"Hotels \"\"US\"\"\",\"Cheap, all\",Hotel,Broad\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",hotel,Broad\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",\"cheap, hotel\",Broad\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",Hotel,Exact\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",hotel,Exact\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",\"cheap, hotel\",Exact\r\n"},
      {.name = "Microsoft Advertising with --lf",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--lf"},
       .out = "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,"
              "Keyword,Match Type,Bid,Name\nFormat Version,,,,,,,,,,,6.0\n"
              "Keyword,Active,,,C,G,,,Hotel,Broad,,\nKeyword,Active,,,C,G,,,hotel,Broad,,\n"
              "Keyword,Active,,,C,G,,,\"cheap, hotel\",Broad,,\n"},
      {.name = "--check google on the list",
       .args = {"--check", "google", "--quoted"},
       .out = "Hotel\r\nhotel\r\n\"Hotel\"\r\n\"hotel\"",
       .err = "tamberlo-cli: left out 2 keywords: character not accepted\n"},
      {.name = "--check microsoft accepts the comma",
       .args = {"--check", "microsoft"},
       .out = "Hotel\r\nhotel\r\ncheap, hotel"},
      {.name = "--dedupe keeps the first of each, per match type",
       .args = {"--dedupe", "--quoted"},
       .out = "Hotel\r\ncheap, hotel\r\n\"Hotel\"\r\n\"cheap, hotel\"",
       .err = "tamberlo-cli: left out 2 keywords: duplicate\n"},
      {.name = "one line per reason",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G", "--check",
                "google", "--dedupe"},
       .out = kGoogleHeader + "C,G,Hotel,Broad\r\n",
       .err = "tamberlo-cli: left out 1 keyword: character not accepted\n"
              "tamberlo-cli: left out 1 keyword: duplicate\n"},
      {.name = "--negative on the list",
       .args = {"--negative", "--quoted", "--bracketed", "--lf"},
       .out = "-Hotel\n-hotel\n-cheap, hotel\n-\"Hotel\"\n-\"hotel\"\n-\"cheap, hotel\"\n"
              "-[Hotel]\n-[hotel]\n-[cheap, hotel]\n"},
      {.name = "--negative for Google Ads Editor",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G", "--negative",
                "--dedupe", "--quoted"},
       .out = kGoogleHeader +
              "C,G,Hotel,Negative Broad\r\nC,G,\"cheap, hotel\",Negative Broad\r\n" +
              "C,G,Hotel,Negative Phrase\r\nC,G,\"cheap, hotel\",Negative Phrase\r\n",
       .err = "tamberlo-cli: left out 2 keywords: duplicate\n"},
      {.name = "--negative for Microsoft Advertising leaves out broad",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--negative",
                "--bracketed"},
       .out = kMicrosoftHeader + "Ad Group Negative Keyword,Active,,,C,G,,,Hotel,Exact,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,hotel,Exact,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,\"cheap, hotel\",Exact,,\r\n",
       .err = "tamberlo-cli: left out 3 keywords: broad negative not accepted\n"},
      {.name = "--negative checked for Microsoft Advertising leaves out broad",
       .args = {"--negative", "--check", "microsoft", "--quoted"},
       .out = "-\"Hotel\"\r\n-\"hotel\"\r\n-\"cheap, hotel\"",
       .err = "tamberlo-cli: left out 3 keywords: broad negative not accepted\n"},
  };
  for (const PlatformCase& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const CliResult result = RunOnKeywords(dir, row.args);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
  }
}

TEST(CliPlatforms, OptionsThatDoNotFitAreUsageErrors) {
  const PlatformCase cases[] = {
      {.name = "unknown format",
       .args = {"--format", "csv"},
       .err = "invalid --format 'csv' (use text, google-ads-editor or microsoft-ads)"},
      {.name = "unknown platform",
       .args = {"--check", "yahoo"},
       .err = "invalid --check 'yahoo' (use google or microsoft)"},
      {.name = "Google Ads Editor without names",
       .args = {"--format", "google-ads-editor"},
       .err = "--format google-ads-editor needs --campaign NAME and --ad-group NAME"},
      {.name = "Microsoft Advertising without an ad group",
       .args = {"--format", "microsoft-ads", "--campaign", "C"},
       .err = "--format microsoft-ads needs --campaign NAME and --ad-group NAME"},
      {.name = "names for the list",
       .args = {"--ad-group", "G"},
       .err = "--campaign and --ad-group are for --format google-ads-editor or microsoft-ads"},
      {.name = "an empty name",
       .args = {"--format", "google-ads-editor", "--campaign", "", "--ad-group", "G"},
       .err = "a campaign or ad group name must not be empty"},
      {.name = "another platform's check",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G", "--check",
                "microsoft"},
       .err = "--check microsoft does not fit --format google-ads-editor"},
      {.name = "--rejected with nothing to leave out",
       .args = {"--rejected", "{dir}/r.tsv", "--format", "microsoft-ads", "--campaign", "C",
                "--ad-group", "G"},
       .err = "--rejected needs --check, --dedupe or --negative"},
      {.name = "--rejected to standard output",
       .args = {"--dedupe", "--rejected", "-"},
       .err = "--rejected needs a file, not standard output"},
      {.name = "--rejected over the list",
       .args = {"--dedupe", "--rejected", "{dir}/l.txt", "--output", "{dir}/l.txt"},
       .err = "--rejected and --output must name different files"},
      {.name = "--rejected over the list by another name",
       .args = {"--dedupe", "--rejected", "{dir}/./l.txt", "--output", "{dir}/l.txt"},
       .err = "--rejected and --output must name different files"},
      {.name = "--rejected without a name",
       .args = {"--dedupe", "--rejected", ""},
       .err = "a file or directory name must not be empty"},
      {.name = "--campaign without a value",
       .args = {"--campaign"},
       .err = "option '--campaign' needs a value"},
  };
  for (const PlatformCase& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const CliResult result = RunOnKeywords(dir, row.args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "tamberlo-cli: " + row.err + "\nTry 'tamberlo-cli --help' for more information.\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"k.txt"});
  }
}

TEST(CliPlatforms, RejectedFileListsEveryKeywordLeftOut) {
  TempDir dir;
  const CliResult result =
      RunOnKeywords(dir, {"--quoted", "--check", "google", "--dedupe", "--output", "{dir}/list.txt",
                          "--rejected", "{dir}/rejected.tsv"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadBytes(dir.File("list.txt")), "Hotel\r\n\"Hotel\"");
  EXPECT_EQ(ReadBytes(dir.File("rejected.tsv")),
            "Keyword\tMatch Type\tReason\n"
            "hotel\tBroad\tduplicate\n"
            "cheap, hotel\tBroad\tcharacter not accepted\n"
            "hotel\tPhrase\tduplicate\n"
            "cheap, hotel\tPhrase\tcharacter not accepted\n");
}

TEST(CliPlatforms, ListIsNotWrittenWhenTheRejectedFileCannotBe) {
  TempDir dir;
  dir.Write("k.txt", "a\na\n");
  const CliResult result = RunCli({"--keywords", "{dir}/k.txt", "--dedupe", "--output",
                                   "{dir}/list.txt", "--rejected", "{dir}/missing/r.tsv"},
                                  dir.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("cannot write " + dir.File("missing/r.tsv")), std::string::npos)
      << result.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"k.txt"});
}

}  // namespace
}  // namespace tamberlo::cli_testing
