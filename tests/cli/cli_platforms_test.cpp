// tamberlo-cli's options for the ad platforms: --format, --campaign,
// --ad-group, --check, --dedupe, --negative and --rejected.

#include <gtest/gtest.h>

#include <filesystem>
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

const std::string kGoogleHeader = "Campaign,Ad group,Keyword,Criterion Type,Status\r\n";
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
       .out = kGoogleHeader + "\"Hotels \"\"US\"\"\",\"Cheap, all\",Hotel,Broad,Paused\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",hotel,Broad,Paused\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",\"cheap, hotel\",Broad,Paused\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",Hotel,Exact,Paused\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",hotel,Exact,Paused\r\n" +
              "\"Hotels \"\"US\"\"\",\"Cheap, all\",\"cheap, hotel\",Exact,Paused\r\n"},
      {.name = "Microsoft Advertising with --lf",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--lf"},
       .out = "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,"
              "Keyword,Match Type,Bid,Name\nFormat Version,,,,,,,,,,,6.0\n"
              "Ad Group,Paused,,,C,G,,,,,,\n"
              "Keyword,Paused,,,C,G,,,Hotel,Broad,,\nKeyword,Paused,,,C,G,,,hotel,Broad,,\n"
              "Keyword,Paused,,,C,G,,,\"cheap, hotel\",Broad,,\n"},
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
       .out = kGoogleHeader + "C,G,Hotel,Broad,Paused\r\n",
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
              "C,G,Hotel,Negative Broad,\r\nC,G,\"cheap, hotel\",Negative Broad,\r\n" +
              "C,G,Hotel,Negative Phrase,\r\nC,G,\"cheap, hotel\",Negative Phrase,\r\n",
       .err = "tamberlo-cli: left out 2 keywords: duplicate\n"},
      {.name = "--negative for Microsoft Advertising writes broad as phrase",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--negative",
                "--bracketed", "--status", "enabled"},
       .out = kMicrosoftHeader + "Ad Group,Active,,,C,G,,,,,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,Hotel,Phrase,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,hotel,Phrase,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,\"cheap, hotel\",Phrase,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,Hotel,Exact,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,hotel,Exact,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,\"cheap, hotel\",Exact,,\r\n",
       .err = "tamberlo-cli: 3 broad negatives written as phrase\n"},
      {.name = "--negative checked for Microsoft Advertising writes broad as phrase",
       .args = {"--negative", "--check", "microsoft"},
       .out = "-\"Hotel\"\r\n-\"hotel\"\r\n-\"cheap, hotel\"",
       .err = "tamberlo-cli: 3 broad negatives written as phrase\n"},
      {.name = "--status enabled for Google Ads Editor",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G", "--status",
                "enabled", "--check", "google"},
       .out = kGoogleHeader + "C,G,Hotel,Broad,Enabled\r\nC,G,hotel,Broad,Enabled\r\n",
       .err = "tamberlo-cli: left out 1 keyword: character not accepted\n"},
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
  const std::string longUrl = "https://example.com/" + std::string(2'030, 'a') + "{keyword}";
  const PlatformCase cases[] = {
      {.name = "a final URL too long however it is filled, before the build",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G",
                "--final-url", longUrl},
       .err = "final URL 'https://example.com/" + std::string(40, 'a') +
              "...' of ad group 'G' is longer than the 2,047 bytes Google Ads accepts"},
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
      {.name = "--rejected over a numbered file of a split bulk file",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--dedupe",
                "--rejected", "{dir}/x-2.csv", "--output", "{dir}/x.csv"},
       .err = "--rejected and --output must name different files"},
      {.name = "--rejected over a numbered file by another name",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--dedupe",
                "--rejected", "{dir}/./x-12.csv", "--output", "{dir}/x.csv"},
       .err = "--rejected and --output must name different files"},
      {.name = "--rejected over a numbered file of an output without extension",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--dedupe",
                "--rejected", "{dir}/out-3", "--output", "{dir}/out"},
       .err = "--rejected and --output must name different files"},
      {.name = "--rejected without a name",
       .args = {"--dedupe", "--rejected", ""},
       .err = "a file or directory name must not be empty"},
      {.name = "--status for the list",
       .args = {"--status", "paused"},
       .err = "--status is for --format google-ads-editor or microsoft-ads"},
      {.name = "an unknown status",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G", "--status",
                "live"},
       .err = "invalid --status 'live' (use paused or enabled)"},
      {.name = "a campaign name over Microsoft Advertising's limit",
       .args = {"--format", "microsoft-ads", "--campaign", std::string(129, 'c'), "--ad-group",
                "G"},
       .err = "campaign name '" + std::string(129, 'c') +
              "' is longer than the 128 characters Microsoft Advertising accepts"},
      {.name = "an ad group name with a tab",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "Boston\tMA"},
       .err = "ad group name 'Boston\\tMA' has a control character, which Google Ads does not "
              "accept"},
      {.name = "--negatives for the list",
       .args = {"--negatives", "{dir}/k.txt"},
       .err = "--negatives is for --format google-ads-editor or microsoft-ads"},
      {.name = "--negatives and --keywords both from standard input",
       .args = {"--keywords", "-", "--negatives", "-", "--format", "google-ads-editor",
                "--campaign", "C", "--ad-group", "G"},
       .err = "--negatives cannot read \"-\" when another option does"},
      {.name = "--group-by with an unknown word",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "{word}",
                "--group-by", "word,city"},
       .err = "invalid --group-by 'word,city' (use keyword, word or match, or a comma list of "
              "them)"},
      {.name = "--group-by without its placeholder",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "Hotels",
                "--group-by", "word"},
       .err = "--group-by word needs {word} in --ad-group 'Hotels'"},
      {.name = "a placeholder without its grouping",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "Hotels {match}"},
       .err = "--ad-group 'Hotels {match}' has {match} but --group-by has no match"},
      {.name = "--group-by for the list",
       .args = {"--group-by", "keyword"},
       .err = "--group-by is for --format google-ads-editor or microsoft-ads"},
      {.name = "--dedupe-campaign alone",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G",
                "--dedupe-campaign"},
       .err = "--dedupe-campaign needs --dedupe"},
      {.name = "a bid that is not an amount",
       .args = {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G", "--max-cpc",
                "1,20"},
       .err = "invalid --max-cpc '1,20' (use an amount such as 1.20, or "
              "exact=1.20,phrase=0.80,broad=0.50)"},
      {.name = "a final URL that is not absolute",
       .args = {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G", "--final-url",
                "example.com/{word}"},
       .err = "--final-url 'example.com/{word}' is not an absolute http or https URL"},
      {.name = "labels for the list",
       .args = {"--labels"},
       .err = "--labels is for --format google-ads-editor or microsoft-ads"},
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

TEST(CliPlatforms, RejectedNamesLikeANumberedFileThatNoExportWrites) {
  const std::vector<std::string> microsoft = {"--format", "microsoft-ads", "--campaign",
                                              "C",        "--ad-group",    "G"};
  struct Row {
    const char* rejected;
    bool microsoftFormat;
  };
  const Row rows[] = {
      {"x-1.csv", true},   // the first file keeps the name
      {"x-02.csv", true},  // numbers have no leading zero
      {"x-2.tsv", true},   // another extension
      {"y-2.csv", true},   // another stem
      {"x-2.csv", false},  // Google Ads Editor's file is never split
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rejected);
    TempDir dir;
    std::vector<std::string> args =
        row.microsoftFormat
            ? microsoft
            : std::vector<std::string>{"--format", "google-ads-editor", "--campaign",
                                       "C",        "--ad-group",        "G"};
    args.insert(args.end(), {"--dedupe", "--output", "{dir}/x.csv", "--rejected",
                             std::string("{dir}/") + row.rejected});
    const CliResult result = RunOnKeywords(dir, args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File(row.rejected)));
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

// Google's rules on characters and words, and duplicates in every script,
// from the keywords file to the output and the rejected file.
TEST(CliPlatforms, GoogleCharacterRulesAndDuplicatesOfEveryScript) {
  TempDir dir;
  dir.Write("k.txt",
            "hotel deals \xF0\x9F\x98\x80\n50\xE2\x82\xAC hotel\nmen\xE2\x80\x99s shoes\n"
            "cheap\thotel\n+cheap +hotel\n"
            "\xC4\x86WIEK\n\xC4\x87wiek\n"
            "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90\n"
            "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n"
            "T-rex\nT rex\ncheap  hotel\ncheap hotel\n");
  const CliResult result = RunCli({"--keywords", "{dir}/k.txt", "--check", "google", "--dedupe",
                                   "--lf", "--rejected", "{dir}/r.tsv"},
                                  dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "\xC4\x86WIEK\n\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90\nT-rex\n"
            "cheap  hotel\n");
  EXPECT_EQ(result.err,
            "tamberlo-cli: left out 4 keywords: character the platform may not accept\n"
            "tamberlo-cli: left out 1 keyword: broad match modifier (retired)\n"
            "tamberlo-cli: left out 4 keywords: duplicate\n");
  EXPECT_EQ(ReadBytes(dir.File("r.tsv")),
            "Keyword\tMatch Type\tReason\n"
            "hotel deals \xF0\x9F\x98\x80\tBroad\tcharacter the platform may not accept\n"
            "50\xE2\x82\xAC hotel\tBroad\tcharacter the platform may not accept\n"
            "men\xE2\x80\x99s shoes\tBroad\tcharacter the platform may not accept\n"
            "cheap hotel\tBroad\tcharacter the platform may not accept\n"
            "+cheap +hotel\tBroad\tbroad match modifier (retired)\n"
            "\xC4\x87wiek\tBroad\tduplicate\n"
            "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\tBroad\tduplicate\n"
            "T rex\tBroad\tduplicate\n"
            "cheap hotel\tBroad\tduplicate\n");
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

TEST(CliPlatforms, AdGroupPerAffixWord) {
  TempDir dir;
  dir.Write("k.txt", "hotel\n");
  dir.Write("a.txt", "Boston\nNew York\n");
  const CliResult result =
      RunCli({"--keywords", "{dir}/k.txt", "--affix", "{dir}/a.txt", "--mode", "append",
              "--bracketed", "--format", "google-ads-editor", "--campaign", "C", "--ad-group",
              "Hotels {word} {match}", "--group-by", "word,match", "--lf"},
             dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "Campaign,Ad group,Keyword,Criterion Type,Status\n"
            "C,Hotels Broad,hotel,Broad,Paused\nC,Hotels Boston Broad,hotel Boston,Broad,Paused\n"
            "C,Hotels New York Broad,hotel New York,Broad,Paused\n"
            "C,Hotels Exact,hotel,Exact,Paused\nC,Hotels Boston Exact,hotel Boston,Exact,Paused\n"
            "C,Hotels New York Exact,hotel New York,Exact,Paused\n");
}

TEST(CliPlatforms, CampaignNegativesFromAFile) {
  TempDir dir;
  dir.Write("n.txt", "\xEF\xBB\xBFjobs\r\n[free]\r\n");
  const CliResult result =
      RunOnKeywords(dir, {"--format", "microsoft-ads", "--campaign", "C", "--ad-group", "G",
                          "--negatives", "{dir}/n.txt", "--check", "microsoft"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kMicrosoftHeader +
                            "Campaign Negative Keyword,Active,,,C,,,,jobs,Phrase,,\r\n"
                            "Campaign Negative Keyword,Active,,,C,,,,free,Exact,,\r\n"
                            "Ad Group,Paused,,,C,G,,,,,,\r\n"
                            "Keyword,Paused,,,C,G,,,Hotel,Broad,,\r\n"
                            "Keyword,Paused,,,C,G,,,hotel,Broad,,\r\n"
                            "Keyword,Paused,,,C,G,,,\"cheap, hotel\",Broad,,\r\n");
  EXPECT_EQ(result.err, "tamberlo-cli: 1 broad negative written as phrase\n");
}

// A campaign negative the check refuses is left out, counted and listed as a
// keyword is.
TEST(CliPlatforms, CampaignNegativesAreChecked) {
  TempDir dir;
  dir.Write("n.txt", "jobs\n\"(free)\"\n");
  const CliResult result =
      RunOnKeywords(dir, {"--format", "google-ads-editor", "--campaign", "C", "--ad-group", "G",
                          "--negatives", "{dir}/n.txt", "--check", "google", "--output",
                          "{dir}/g.csv", "--rejected", "{dir}/r.tsv"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.File("g.csv")),
            kGoogleHeader +
                "C,,jobs,Campaign Negative Broad,\r\n"
                "C,G,Hotel,Broad,Paused\r\nC,G,hotel,Broad,Paused\r\n");
  EXPECT_EQ(result.err, "tamberlo-cli: left out 2 keywords: character not accepted\n");
  EXPECT_EQ(ReadBytes(dir.File("r.tsv")),
            "Keyword\tMatch Type\tReason\n"
            "(free)\tPhrase\tcharacter not accepted\n"
            "cheap, hotel\tBroad\tcharacter not accepted\n");
}

// A filled final URL the platform would refuse is a usage error and nothing is
// written, into a file or to standard output.
TEST(CliPlatforms, FinalUrlOverThePlatformsLimitIsAUsageError) {
  struct UrlCase {
    const char* format;
    bool toFile;
    std::string err;
  };
  const std::string url = "https://example.com/hotel%20" + std::string(32, 'a') + "...";
  const UrlCase cases[] = {
      {"microsoft-ads", true,
       "tamberlo-cli: final URL '" + url +
           "' of ad group 'G' is longer than the 2,048 characters Microsoft Advertising accepts\n"},
      {"google-ads-editor", false,
       "tamberlo-cli: final URL '" + url +
           "' of ad group 'G' is longer than the 2,047 bytes Google Ads accepts\n"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    dir.Write("k.txt", "hotel\nhotel " + std::string(2'030, 'a') + "\n");
    std::vector<std::string> args = {
        "--keywords", "{dir}/k.txt", "--format", c.format,      "--campaign",
        "C",          "--ad-group",  "G",        "--final-url", "https://example.com/{keyword}"};
    if (c.toFile) args.insert(args.end(), {"--output", "{dir}/out.csv"});
    const CliResult result = RunCli(args, dir.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err + "Try 'tamberlo-cli --help' for more information.\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"k.txt"});
  }
}

// Microsoft Advertising reads "; " in a final URL as the start of a second
// URL and takes braces only around tags of its own: either, left once the
// placeholders are filled, is a usage error naming the URL; Google Ads
// refuses them as before, as no URL at all.
TEST(CliPlatforms, MicrosoftFinalUrlWithSeparatorOrBraceIsAUsageError) {
  struct UrlCase {
    const char* name;
    const char* format;
    const char* url;
    std::string err;  // empty: written
  };
  const UrlCase cases[] = {
      {"two URLs", "microsoft-ads", "https://a.com/?q={keyword}; https://b.com/",
       "final URL 'https://a.com/?q=; https://b.com/' of ad group 'G' has \"; \", which Microsoft "
       "Advertising reads as the start of another URL"},
      {"a tag of its own", "microsoft-ads", "https://a.com/?s={_season}&q={keyword}",
       "final URL 'https://a.com/?s={_season}&q=' of ad group 'G' has a '{' or '}' left once "
       "{keyword}, {word} and {match} are filled, which Microsoft Advertising takes only around "
       "tags of its own"},
      {"a lone brace", "microsoft-ads", "https://a.com/{keyword}}",
       "final URL 'https://a.com/}' of ad group 'G' has a '{' or '}' left once {keyword}, {word} "
       "and {match} are filled, which Microsoft Advertising takes only around tags of its own"},
      {"Google Ads", "google-ads-editor", "https://a.com/; https://b.com/",
       "--final-url 'https://a.com/; https://b.com/' is not an absolute http or https URL"},
      {"the placeholders", "microsoft-ads", "https://a.com/{keyword}?m={match}", ""},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("k.txt", "hotel\n");
    const CliResult result =
        RunCli({"--keywords", "{dir}/k.txt", "--format", c.format, "--campaign", "C", "--ad-group",
                "G", "--final-url", c.url, "--output", "{dir}/out.csv"},
               dir.path());
    if (c.err.empty()) {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_NE(ReadBytes(dir.File("out.csv")).find(",https://a.com/hotel?m=Broad\r\n"),
                std::string::npos);
      continue;
    }
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "tamberlo-cli: " + c.err + "\nTry 'tamberlo-cli --help' for more information.\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"k.txt"});
  }
}

// Microsoft Advertising takes so many negatives in an ad group (all its
// parts have them all, so they count together) and in the campaign: more is a usage error naming
// which, and nothing is written; at the limit, and for Google Ads, the file
// is written.
TEST(CliPlatforms, NegativesOverMicrosoftsLimitAreAUsageError) {
  struct NegativesCase {
    const char* name;
    const char* format;
    std::string keywords;
    std::string negatives;
    bool toFile;
    std::string err;  // empty: written
  };
  const NegativesCase cases[] = {
      {"ad group split in three", "microsoft-ads", "-a\nc\n-b\nd\n-e\nf\n", "", true,
       "tamberlo-cli: ad group 'G' has more than the 2 negative keywords Microsoft Advertising "
       "accepts in an ad group\n"},
      {"campaign", "microsoft-ads", "c\n", "x\n\"y\"\n[z]\n", false,
       "tamberlo-cli: campaign 'C' has more than the 2 negative keywords Microsoft Advertising "
       "accepts in a campaign\n"},
      {"at the limit", "microsoft-ads", "-a\nc\n-b\n", "x\n[z]\n", true, ""},
      {"Google Ads", "google-ads-editor", "-a\n-b\nc\n-d\n", "x\n\"y\"\n[z]\n", true, ""},
  };
  for (const NegativesCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("k.txt", c.keywords);
    dir.Write("n.txt", c.negatives);
    std::vector<std::string> args = {"--keywords",  "{dir}/k.txt", "--format",   c.format,
                                     "--campaign",  "C",           "--ad-group", "G",
                                     "--negatives", "{dir}/n.txt"};
    if (c.toFile) args.insert(args.end(), {"--output", "{dir}/out.csv"});
    const CliResult result = RunCli(args, dir.path(), "", {.negativesPerAdGroupOrCampaign = 2});
    if (c.err.empty()) {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      continue;
    }
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err + "Try 'tamberlo-cli --help' for more information.\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"k.txt", "n.txt"}));
  }
}

// What --negative writes, read back for an editor file, is negatives of the
// same match types: "-free" was once exported as the positive keyword "-free".
TEST(CliPlatforms, NegativeListReadsBackAsNegatives) {
  TempDir dir;
  dir.Write("k.txt", "free\nfree trial\n");
  const CliResult list = RunCli({"--keywords", "{dir}/k.txt", "--negative", "--quoted",
                                 "--bracketed", "--output", "{dir}/negatives.txt"},
                                dir.path());
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const CliResult google = RunCli({"--keywords", "{dir}/negatives.txt", "--format",
                                   "google-ads-editor", "--campaign", "C", "--ad-group", "G"},
                                  dir.path());
  EXPECT_EQ(google.exitCode, 0);
  EXPECT_EQ(google.out, kGoogleHeader +
                            "C,G,free,Negative Broad,\r\nC,G,free trial,Negative Broad,\r\n"
                            "C,G,free,Negative Phrase,\r\nC,G,free trial,Negative Phrase,\r\n"
                            "C,G,free,Negative Exact,\r\nC,G,free trial,Negative Exact,\r\n");
  const CliResult microsoft = RunCli({"--keywords", "{dir}/negatives.txt", "--format",
                                      "microsoft-ads", "--campaign", "C", "--ad-group", "G"},
                                     dir.path());
  EXPECT_EQ(microsoft.exitCode, 0);
  EXPECT_EQ(microsoft.out.find("Keyword,Paused"), std::string::npos) << microsoft.out;
  EXPECT_EQ(microsoft.err, "tamberlo-cli: 2 broad negatives written as phrase\n");
}

// A bulk file over the limits (lowered here to 5 rows) goes into numbered
// files beside --output, each with its headers and Ad Group record, as it is
// written; to standard output it cannot, which is a usage error.
TEST(CliPlatforms, BulkFileOverTheLimitsIsWrittenAsNumberedFiles) {
  const std::vector<std::string> microsoft = {"--format", "microsoft-ads", "--campaign",
                                              "C",        "--ad-group",    "G"};
  const std::string record = "Ad Group,Paused,,,C,G,,,,,,\r\n";
  {
    TempDir dir;
    std::vector<std::string> args = microsoft;
    args.insert(args.end(), {"--output", "{dir}/m.csv"});
    dir.Write("k.txt", kKeywords);
    args.insert(args.begin(), {"--keywords", "{dir}/k.txt"});
    const CliResult result = RunCli(args, dir.path(), "", {.bulkFileRows = 5});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "tamberlo-cli: the bulk file is over Microsoft Advertising's 4,000,000 "
              "rows or 100 MB, written as 2 files: " +
                  dir.File("m.csv") + ", " + dir.File("m-2.csv") + "\n");
    EXPECT_EQ(ReadBytes(dir.File("m.csv")), kMicrosoftHeader + record +
                                                "Keyword,Paused,,,C,G,,,Hotel,Broad,,\r\n"
                                                "Keyword,Paused,,,C,G,,,hotel,Broad,,\r\n");
    EXPECT_EQ(ReadBytes(dir.File("m-2.csv")),
              kMicrosoftHeader + record + "Keyword,Paused,,,C,G,,,\"cheap, hotel\",Broad,,\r\n");
  }
  TempDir dir;
  dir.Write("k.txt", kKeywords);
  std::vector<std::string> args = {"--keywords", "{dir}/k.txt"};
  args.insert(args.end(), microsoft.begin(), microsoft.end());
  const CliResult result = RunCli(args, dir.path(), "", {.bulkFileRows = 5});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("written as 2 numbered files: name them with --output FILE"),
            std::string::npos)
      << result.err;
}

// Labels are made and applied within one upload: a bulk file with them that
// would need numbered files is a usage error, and nothing is written.
TEST(CliPlatforms, MicrosoftLabelsNeedOneUpload) {
  TempDir dir;
  dir.Write("k.txt", kKeywords);
  const CliResult result =
      RunCli({"--keywords", "{dir}/k.txt", "--format", "microsoft-ads", "--campaign", "C",
              "--ad-group", "G", "--labels", "--output", "{dir}/m.csv"},
             dir.path(), "", {.bulkFileRows = 6});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "tamberlo-cli: labels for Microsoft Advertising are made and applied in one upload, "
            "and this bulk file is over its 4,000,000 rows or 100 MB: leave out the labels or "
            "export fewer keywords\nTry 'tamberlo-cli --help' for more information.\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"k.txt"});
}

// 90 seeds with every typo make some 23,000 keywords: one ad group is too many.
TEST(CliPlatforms, AdGroupOverTheLimitIsSplitAndSaidSo) {
  TempDir dir;
  const char* const words[] = {"hotel", "cheap", "boston", "resort", "luxury", "family"};
  std::string keywords;
  for (int i = 0; i < 90; ++i) {
    for (int w = 0; w < 5; ++w) keywords.append(words[(i + w * (i / 6 + 1)) % 6]).append(" ");
    keywords.append(std::to_string(i)).append("\n");
  }
  dir.Write("k.txt", keywords);
  const CliResult result =
      RunCli({"--keywords", "{dir}/k.txt", "--all-typos", "--format", "microsoft-ads", "--campaign",
              "C", "--ad-group", "G", "--output", "{dir}/m.csv"},
             dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "tamberlo-cli: ad group 'G' split into 2 at 20,000 keywords\n");
  const std::string file = ReadBytes(dir.File("m.csv"));
  const std::size_t second = file.find("Ad Group,Paused,,,C,G (2),,,,,,\r\n");
  ASSERT_NE(second, std::string::npos);
  std::size_t firstPart = 0;
  for (std::size_t at = file.find("\nKeyword,"); at < second;
       at = file.find("\nKeyword,", at + 1)) {
    ++firstPart;
  }
  EXPECT_EQ(firstPart, 20'000u);
}

}  // namespace
}  // namespace tamberlo::cli_testing
