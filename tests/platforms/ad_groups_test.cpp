// Ad groups from the list's structure: which ad group each line goes to,
// the names the template gives them, and repeats within or across them.

#include "platforms/ad_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/list_builder.h"
#include "platforms/export.h"
#include "tests/platforms/export_built.h"

namespace tamberlo::platforms {
namespace {

using testing::ExportBuilt;

// Expected Google rows follow this column order, so "C,Hotels,hotel,Broad,Paused" is campaign C,
// ad group Hotels, keyword hotel. Rows end in CRLF, and the tests compare whole files byte for
// byte.
constexpr std::string_view kGoogleHeader = "Campaign,Ad group,Keyword,Criterion Type,Status\r\n";
// A UTF-8 byte order mark, twelve column names, then the Format Version row, whose eleven commas
// put 6.0 under Name. In the expected rows below, an Ad Group record fills the first six columns
// as needed and leaves the rest empty, while a Keyword record also fills Keyword and Match Type.
constexpr std::string_view kMicrosoftHeader =
    "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
    "Match Type,Bid,Name\r\n"
    "Format Version,,,,,,,,,,,6.0\r\n";

// One row of a table test: the request is built, exported under the options and compared with out.
// out is a string, not a view, because each row joins it from a header and its records at run
// time.
struct GroupCase {
  std::string_view name;
  ListRequest request;
  ExportOptions options;
  std::string out;
};

// Sets only what the tests vary, with campaign C throughout; limits, duplicate removal and threads
// keep their defaults until a test changes them. The origins are still unset here and must be
// filled in from the build before grouping can work, which ExportBuilt does.
ExportOptions Grouped(ExportFormat format, std::string adGroup, AdGroupGrouping grouping) {
  return {.format = format, .campaign = "C", .adGroup = std::move(adGroup), .groupBy = grouping};
}

TEST(AdGroupsTest, OneAdGroupPerWordKeywordOrMatchType) {
  // Builds six lines: the two bare seeds first, then both seeds with Boston, then both with New
  // York. The bare ones have no word, so "Hotels {word}" fills to "Hotels" for them.
  const ListRequest geo{
      .keywordsText = "hotel\ninn", .affixText = "Boston\nNew York", .affixMode = AppendOnly};
  ExportOptions split = Grouped(ExportFormat::GoogleAdsEditor, "{keyword}", {.byKeyword = true});
  // Each seed yields three lines here, such as hotel, hotel a and hotel b, so the third overflows
  // into "hotel (2)". The lines of the two ad groups alternate, so one running count over the list
  // would split in the wrong place.
  split.limits.keywordsPerAdGroup = 2;
  const GroupCase cases[] = {
      {.name = "per word, the lines without one in the template's bare name",
       .request = geo,
       .options = Grouped(ExportFormat::GoogleAdsEditor, "Hotels {word}", {.byWord = true}),
       .out = std::string(kGoogleHeader) +
              "C,Hotels,hotel,Broad,Paused\r\nC,Hotels,inn,Broad,Paused\r\n"
              "C,Hotels Boston,hotel Boston,Broad,Paused\r\nC,Hotels Boston,inn "
              "Boston,Broad,Paused\r\n"
              "C,Hotels New York,hotel New York,Broad,Paused\r\n"
              "C,Hotels New York,inn New York,Broad,Paused\r\n"},
      {.name = "per word for Microsoft: each ad group's record before its keywords",
       .request = {.keywordsText = "hotel", .affixText = "Boston", .affixMode = AppendOnly},
       .options = Grouped(ExportFormat::MicrosoftAdvertising, "{word} Hotels", {.byWord = true}),
       .out = std::string(kMicrosoftHeader) +
              "Ad Group,Paused,,,C,Hotels,,,,,,\r\nKeyword,Paused,,,C,Hotels,,,hotel,Broad,,\r\n"
              "Ad Group,Paused,,,C,Boston Hotels,,,,,,\r\n"
              "Keyword,Paused,,,C,Boston Hotels,,,hotel Boston,Broad,,\r\n"},
      {.name = "per keyword and match type",
       .request = {.keywordsText = "hotel\ninn", .bracketed = true},
       .options = Grouped(ExportFormat::GoogleAdsEditor, "{keyword} - {match}",
                          {.byKeyword = true, .byMatch = true}),
       .out = std::string(kGoogleHeader) +
              "C,hotel - Broad,hotel,Broad,Paused\r\nC,inn - Broad,inn,Broad,Paused\r\n"
              "C,hotel - Exact,hotel,Exact,Paused\r\nC,inn - Exact,inn,Exact,Paused\r\n"},
      {.name = "each ad group split at the limit on its own",
       .request = {.keywordsText = "hotel\ninn", .affixText = "a\nb", .affixMode = AppendOnly},
       .options = split,
       .out = std::string(kGoogleHeader) +
              "C,hotel,hotel,Broad,Paused\r\nC,inn,inn,Broad,Paused\r\n"
              "C,hotel,hotel a,Broad,Paused\r\nC,inn,inn a,Broad,Paused\r\n"
              "C,hotel (2),hotel b,Broad,Paused\r\nC,inn (2),inn b,Broad,Paused\r\n"},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The requests leave withOrigins alone because ExportBuilt turns it on.
    EXPECT_EQ(ExportBuilt(c.request, c.options), c.out);
  }
}

// "Hotel" and "hotel" are one keyword: two ad groups may each keep it, or
// across the campaign the first one does.
TEST(AdGroupsTest, RepeatsWithinEachAdGroupOrAcrossTheCampaign) {
  // Eight lines: hotel, Hotel, hotel x and Hotel x as broad match, then the same four as phrase
  // match.
  const ListRequest request{
      .keywordsText = "hotel\nHotel", .affixText = "x", .affixMode = AppendOnly, .quoted = true};
  // Split among threads by line ranges, each reading its own copy of the
  // origins, the repeats are the same.
  for (const std::size_t threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    ExportOptions within = Grouped(ExportFormat::GoogleAdsEditor, "{keyword}", {.byKeyword = true});
    within.removeDuplicates = true;
    within.threads = threads;
    // Copied after the threads are set, so the two exports differ in the campaign-wide flag alone.
    ExportOptions across = within;
    across.dedupeAcrossCampaign = true;
    // All eight lines stay, since hotel and Hotel sit in different ad groups and broad and phrase
    // match of one text are not repeats of each other.
    EXPECT_EQ(ExportBuilt(request, within),
              std::string(kGoogleHeader) +
                  "C,hotel,hotel,Broad,Paused\r\nC,Hotel,Hotel,Broad,Paused\r\n"
                  "C,hotel,hotel x,Broad,Paused\r\nC,Hotel,Hotel x,Broad,Paused\r\n"
                  "C,hotel,hotel,Phrase,Paused\r\nC,Hotel,Hotel,Phrase,Paused\r\n"
                  "C,hotel,hotel x,Phrase,Paused\r\nC,Hotel,Hotel x,Phrase,Paused\r\n");
    // Four lines stay. The first seed's line comes first in each pair, so the ad group "Hotel"
    // loses all its keywords and does not appear.
    EXPECT_EQ(ExportBuilt(request, across),
              std::string(kGoogleHeader) +
                  "C,hotel,hotel,Broad,Paused\r\nC,hotel,hotel x,Broad,Paused\r\n"
                  "C,hotel,hotel,Phrase,Paused\r\nC,hotel,hotel x,Phrase,Paused\r\n");
  }
}

// Lines whose ad group names fill to the same name are one ad group on the
// platform, so they are one here: split and deduplicated together. Microsoft
// Advertising may not tell names apart by case; Google Ads does.
TEST(AdGroupsTest, NamesThatFillAlikeAreOneAdGroup) {
  ExportOptions split = Grouped(ExportFormat::GoogleAdsEditor, "{keyword}", {.byKeyword = true});
  // The repeated seed gives four lines under one name, so a limit of two makes two parts. Counted
  // by seed instead of by name, each seed would have just two lines and there would be no "hotel
  // (2)".
  split.limits.keywordsPerAdGroup = 2;
  ExportOptions microsoft =
      Grouped(ExportFormat::MicrosoftAdvertising, "{keyword}", {.byKeyword = true});
  microsoft.removeDuplicates = true;
  ExportOptions google = Grouped(ExportFormat::GoogleAdsEditor, "{keyword}", {.byKeyword = true});
  google.removeDuplicates = true;
  const ListRequest twice{
      .keywordsText = "hotel\nhotel", .affixText = "a", .affixMode = AppendOnly};
  // Four lines whose names differ only by case. As one ad group, the second spelling's two lines
  // are repeats and go; as two ad groups, each keeps both of its lines although duplicates are
  // removed.
  const ListRequest cased{
      .keywordsText = "Hotel\nhotel", .affixText = "a", .affixMode = AppendOnly};
  const GroupCase cases[] = {
      {.name = "one seed twice: one ad group, split at the limit",
       .request = twice,
       .options = split,
       .out = std::string(kGoogleHeader) +
              "C,hotel,hotel,Broad,Paused\r\nC,hotel,hotel,Broad,Paused\r\n"
              "C,hotel (2),hotel a,Broad,Paused\r\nC,hotel (2),hotel a,Broad,Paused\r\n"},
      {.name = "Microsoft Advertising: names apart only by case, one ad group named as the first",
       .request = cased,
       .options = microsoft,
       .out = std::string(kMicrosoftHeader) +
              "Ad Group,Paused,,,C,Hotel,,,,,,\r\nKeyword,Paused,,,C,Hotel,,,Hotel,Broad,,\r\n"
              "Keyword,Paused,,,C,Hotel,,,Hotel a,Broad,,\r\n"},
      {.name = "Google Ads: two ad groups",
       .request = cased,
       .options = google,
       .out = std::string(kGoogleHeader) +
              "C,Hotel,Hotel,Broad,Paused\r\nC,hotel,hotel,Broad,Paused\r\n"
              "C,Hotel,Hotel a,Broad,Paused\r\nC,hotel,hotel a,Broad,Paused\r\n"},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExportBuilt(c.request, c.options), c.out);
  }
}

// A split part takes the next number no other ad group's name has, as the
// platform compares names; the names the template made stay as they are.
TEST(AdGroupsTest, SplitPartsTakeNoOtherAdGroupsName) {
  const auto splitAtOne = [](ExportFormat format) {
    ExportOptions options = Grouped(format, "{keyword}", {.byKeyword = true});
    // With quoted seeds each ad group gets a broad and a phrase line, so a limit of one splits
    // every ad group into exactly two parts.
    options.limits.keywordsPerAdGroup = 1;
    return options;
  };
  const auto quoted = [](std::string_view seeds) {
    return ListRequest{.keywordsText = std::string(seeds), .quoted = true};
  };
  // In the first case the phrase line of B finds (2) and (3) taken by other seeds' names and
  // becomes "B (4)". The part of "B (2)" adds its own number to the whole name, giving "B (2)
  // (2)". The last two cases run the same seeds on both platforms: "b (2)" blocks "B (2)" for
  // Microsoft Advertising but not for Google Ads.
  const GroupCase cases[] = {
      {.name = "Google Ads: past every number taken",
       .request = quoted("B\nB (2)\nB (3)"),
       .options = splitAtOne(ExportFormat::GoogleAdsEditor),
       .out = std::string(kGoogleHeader) +
              "C,B,B,Broad,Paused\r\nC,B (2),B (2),Broad,Paused\r\nC,B (3),B (3),Broad,Paused\r\n"
              "C,B (4),B,Phrase,Paused\r\nC,B (2) (2),B (2),Phrase,Paused\r\n"
              "C,B (3) (2),B (3),Phrase,Paused\r\n"},
      {.name = "Microsoft Advertising: one Ad Group record for each name",
       .request = quoted("B\nB (2)"),
       .options = splitAtOne(ExportFormat::MicrosoftAdvertising),
       .out = std::string(kMicrosoftHeader) +
              "Ad Group,Paused,,,C,B,,,,,,\r\nKeyword,Paused,,,C,B,,,B,Broad,,\r\n"
              "Ad Group,Paused,,,C,B (2),,,,,,\r\nKeyword,Paused,,,C,B (2),,,B (2),Broad,,\r\n"
              "Ad Group,Paused,,,C,B (3),,,,,,\r\nKeyword,Paused,,,C,B (3),,,B,Phrase,,\r\n"
              "Ad Group,Paused,,,C,B (2) (2),,,,,,\r\n"
              "Keyword,Paused,,,C,B (2) (2),,,B (2),Phrase,,\r\n"},
      {.name = "Microsoft Advertising: a name apart only by case is taken",
       .request = quoted("B\nb (2)"),
       .options = splitAtOne(ExportFormat::MicrosoftAdvertising),
       .out = std::string(kMicrosoftHeader) +
              "Ad Group,Paused,,,C,B,,,,,,\r\nKeyword,Paused,,,C,B,,,B,Broad,,\r\n"
              "Ad Group,Paused,,,C,b (2),,,,,,\r\nKeyword,Paused,,,C,b (2),,,b (2),Broad,,\r\n"
              "Ad Group,Paused,,,C,B (3),,,,,,\r\nKeyword,Paused,,,C,B (3),,,B,Phrase,,\r\n"
              "Ad Group,Paused,,,C,b (2) (2),,,,,,\r\n"
              "Keyword,Paused,,,C,b (2) (2),,,b (2),Phrase,,\r\n"},
      {.name = "Google Ads: a name apart only by case is another name",
       .request = quoted("B\nb (2)"),
       .options = splitAtOne(ExportFormat::GoogleAdsEditor),
       .out = std::string(kGoogleHeader) +
              "C,B,B,Broad,Paused\r\nC,b (2),b (2),Broad,Paused\r\n"
              "C,B (2),B,Phrase,Paused\r\nC,b (2) (2),b (2),Phrase,Paused\r\n"},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExportBuilt(c.request, c.options), c.out);
  }
}

TEST(AdGroupsTest, FilledNamesMustFitThePlatform) {
  // The template's fixed part is 250 characters: with Boston the name has 256, with New York 258.
  // So the length has to be judged on the filled name, and New York's is the one reported.
  ExportOptions options = Grouped(ExportFormat::MicrosoftAdvertising,
                                  std::string(250, 'g') + "{word}", {.byWord = true});
  // withOrigins is set by hand because this test calls BuildList and ExportList itself:
  // ExportBuilt drops the ExportResult that the checks need.
  ListRequest request{.keywordsText = "hotel",
                      .affixText = "Boston\nNew York",
                      .affixMode = AppendOnly,
                      .withOrigins = true};
  tamberlo::testing::RecordingSink sink;
  const BuildOutcome outcome = BuildList(request, sink);
  // The options hold a pointer to the outcome's origins, so outcome must live until ExportList
  // returns.
  options.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
  std::string out;
  const ExportResult result = ExportList(outcome.listText, options, out);
  // ASSERT stops the test here, as the next check dereferences nameProblem.
  ASSERT_TRUE(result.nameProblem);
  EXPECT_EQ(result.nameProblem->name, std::string(250, 'g') + "New York");
  // Nothing is written, not even the header or the lines whose names fit.
  EXPECT_EQ(out, "");
}

// Passing over the names taken can give a part a longer number than its
// count: "N" split in two beside "N (2)" ... "N (9)" has a part "N (10)".
TEST(AdGroupsTest, APartsRealNameMustFitThePlatform) {
  const std::string name(252, 'g');  // with " (9)", the 256 characters an ad group name may have
  // The same seed twice puts two lines in one ad group, which the limit of one below splits in
  // two.
  std::string seeds = name + "\n" + name;
  // Takes the numbers 2 to 9, so the second part must become " (10)". Those five characters bring
  // the name to 257, one too many, where the count of parts alone would suggest " (2)" and 256.
  for (int taken = 2; taken <= 9; ++taken)
    seeds += "\n" + name + " (" + std::to_string(taken) + ")";
  ExportOptions options = Grouped(ExportFormat::GoogleAdsEditor, "{keyword}", {.byKeyword = true});
  options.limits.keywordsPerAdGroup = 1;
  tamberlo::testing::RecordingSink sink;
  const BuildOutcome outcome = BuildList({.keywordsText = seeds, .withOrigins = true}, sink);
  options.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
  std::string out;
  const ExportResult result = ExportList(outcome.listText, options, out);
  ASSERT_TRUE(result.nameProblem);
  EXPECT_EQ(result.nameProblem->name, name + " (10)");
  EXPECT_EQ(out, "");
}

TEST(AdGroupTemplateTest, PlaceholdersFilledAndBlanksTidied) {
  struct FillCase {
    std::string_view nameTemplate, word, name;
  };
  // An empty value leaves no space at either end and no doubled one: "Hotels {word} {match}"
  // becomes "Hotels Exact". Keyword hotel and match Exact are the same for every row.
  const FillCase cases[] = {
      {"Hotels {word}", "Boston", "Hotels Boston"},
      {"Hotels {word}", "", "Hotels"},
      {"{word} Hotels", "", "Hotels"},
      {"Hotels {word} {match}", "", "Hotels Exact"},
      {"{keyword}/{word}/{match}", "Boston", "hotel/Boston/Exact"},
      {"{word}{word}", "a", "aa"},
      // A value is put in as it is, never filled in turn.
      {"{word} {match}", "{match}", "{match} Exact"},
      {"{word} {keyword}", "{keyword}", "{keyword} hotel"},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.nameTemplate);
    EXPECT_EQ(FillAdGroupTemplate(c.nameTemplate, "hotel", c.word, "Exact"), c.name);
  }
}

TEST(AdGroupTemplateTest, EveryChosenPlaceholderAndNoOther) {
  struct CheckCase {
    std::string_view nameTemplate;
    AdGroupGrouping grouping;
    std::string_view placeholder;  // empty: fine
    // True when a chosen grouping has no placeholder in the template, false when the template has
    // a placeholder whose grouping is not chosen. It is compared only when a problem is found, so
    // rows that are fine can leave it.
    bool missing = true;
  };
  const CheckCase cases[] = {
      {"Hotels", {}, ""},
      {"Hotels {word}", {.byWord = true}, ""},
      {"Hotels", {.byWord = true}, "{word}"},
      {"{keyword}", {.byKeyword = true, .byMatch = true}, "{match}"},
      {"{word} {match}", {.byWord = true}, "{match}", false},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.nameTemplate);
    const auto problem = CheckAdGroupTemplate(c.nameTemplate, c.grouping);
    // No problem reads as an empty placeholder, so one comparison covers both the fine rows and
    // the faulty ones.
    EXPECT_EQ(problem ? problem->placeholder : "", c.placeholder);
    if (problem) {
      EXPECT_EQ(problem->missing, c.missing);
    }
  }
}

}  // namespace
}  // namespace tamberlo::platforms
