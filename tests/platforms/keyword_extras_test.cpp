// Bids, final URLs and labels: how they are read, filled in and written in
// both editor files.

#include "platforms/keyword_extras.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/list_builder.h"
#include "platforms/export.h"
#include "tests/engine/recording_sink.h"
#include "tests/platforms/export_built.h"

namespace tamberlo::platforms {
namespace {

TEST(MaxCpcTest, OneAmountOrOnePerMatchType) {
  struct Case {
    std::string_view text;
    std::optional<std::array<std::string_view, 3>> bids;  // broad, phrase, exact
  };
  const Case cases[] = {
      {"1.20", {{"1.20", "1.20", "1.20"}}},
      {"3", {{"3", "3", "3"}}},
      {"exact=1.20,phrase=0.80,broad=0.50", {{"0.50", "0.80", "1.20"}}},
      {"exact=2", {{"", "", "2"}}},
      {"0", std::nullopt},
      {"0.00", std::nullopt},
      {"1,20", std::nullopt},
      {".5", std::nullopt},
      {"1.", std::nullopt},
      {"1.205", std::nullopt},
      {"-1", std::nullopt},
      {"exact=1,exact=2", std::nullopt},
      {"exact=1,", std::nullopt},
      {"wide=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto bids = ParseMaxCpc(c.text);
    ASSERT_EQ(bids.has_value(), c.bids.has_value());
    if (!bids) continue;
    EXPECT_EQ(bids->broad, (*c.bids)[0]);
    EXPECT_EQ(bids->phrase, (*c.bids)[1]);
    EXPECT_EQ(bids->exact, (*c.bids)[2]);
  }
}

TEST(FinalUrlTest, ValuesPercentEncodedAsUtf8) {
  EXPECT_EQ(FillFinalUrl("https://example.com/{word}?q={keyword}&m={match}", "caf\xC3\xA9 & bar",
                         "New York", "Exact"),
            "https://example.com/New%20York?q=caf%C3%A9%20%26%20bar&m=Exact");
  EXPECT_EQ(FillFinalUrl("https://example.com/{word}", "a", "", "Broad"), "https://example.com/");
}

TEST(FinalUrlTest, OnlyAbsoluteHttpUrls) {
  const std::pair<std::string_view, bool> cases[] = {
      {"https://example.com/", true},
      {"HTTP://example.com/{word}", true},
      {"https://example.com/hotels/{word}?q={keyword}", true},
      {"example.com/{word}", false},
      {"ftp://example.com/", false},
      {"https:///path", false},
      {"https://exa mple.com/", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& [url, absolute] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(IsFinalUrlTemplate(url), absolute);
  }
}

using testing::ExportBuilt;

TEST(KeywordExtrasTest, BidsUrlsAndLabelsInBothFiles) {
  const ListRequest request{.keywordsText = "hotel\n-free",
                            .affixText = "Boston",
                            .substitutionsText = "hotel=inn",
                            .affixMode = AppendOnly,
                            .bracketed = true};
  ExportOptions options{.format = ExportFormat::GoogleAdsEditor, .campaign = "C", .adGroup = "G"};
  options.maxCpc = *ParseMaxCpc("exact=1.20,broad=0.50");
  options.finalUrl = "https://example.com/{word}?q={keyword}";
  options.labels = true;
  EXPECT_EQ(ExportBuilt(request, options),
            "Campaign,Ad group,Keyword,Criterion Type,Status,Max CPC,Final URL,Labels\r\n"
            "C,G,hotel,Broad,Paused,0.50,https://example.com/?q=hotel,seed\r\n"
            "C,G,free,Negative Broad,,,,\r\n"
            "C,G,hotel Boston,Broad,Paused,0.50,https://example.com/Boston?q=hotel,append\r\n"
            "C,G,free Boston,Negative Broad,,,,\r\n"
            "C,G,inn,Broad,Paused,0.50,https://example.com/?q=hotel,seed;substitution\r\n"
            "C,G,inn Boston,Broad,Paused,0.50,https://example.com/Boston?q=hotel,"
            "append;substitution\r\n"
            "C,G,hotel,Exact,Paused,1.20,https://example.com/?q=hotel,seed\r\n"
            // in brackets the minus is the text's own: "[-free]" is a keyword
            "C,G,-free,Exact,Paused,1.20,https://example.com/?q=-free,seed\r\n"
            "C,G,hotel Boston,Exact,Paused,1.20,https://example.com/Boston?q=hotel,append\r\n"
            "C,G,-free Boston,Exact,Paused,1.20,https://example.com/Boston?q=-free,append\r\n"
            "C,G,inn,Exact,Paused,1.20,https://example.com/?q=hotel,seed;substitution\r\n"
            "C,G,inn Boston,Exact,Paused,1.20,https://example.com/Boston?q=hotel,"
            "append;substitution\r\n");
  options.format = ExportFormat::MicrosoftAdvertising;
  options.labels = false;
  const ListRequest small{.keywordsText = "hotel\n-free", .bracketed = true};
  EXPECT_EQ(ExportBuilt(small, options),
            "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,"
            "Keyword,Match Type,Bid,Name,Final Url\r\n"
            "Format Version,,,,,,,,,,,6.0,\r\n"
            "Ad Group,Paused,,,C,G,,,,,,,\r\n"
            "Keyword,Paused,,,C,G,,,hotel,Broad,0.50,,https://example.com/?q=hotel\r\n"
            "Ad Group Negative Keyword,Active,,,C,G,,,free,Phrase,,,\r\n"
            "Keyword,Paused,,,C,G,,,hotel,Exact,1.20,,https://example.com/?q=hotel\r\n"
            "Keyword,Paused,,,C,G,,,-free,Exact,1.20,,https://example.com/?q=-free\r\n");
}

// Microsoft Advertising keeps labels in records of their own: the file makes
// each label its keywords have (a Label record, Id a negative reference key)
// and applies it to a keyword given an Id of the same kind (Keyword Label,
// Parent Id the keyword's). Negatives have no labels.
TEST(KeywordExtrasTest, MicrosoftLabelsAreMadeAndAppliedInTheFile) {
  const ListRequest request{.keywordsText = "hotel\n-free",
                            .affixText = "Boston",
                            .substitutionsText = "hotel=inn",
                            .affixMode = AppendOnly};
  ExportOptions options{
      .format = ExportFormat::MicrosoftAdvertising, .campaign = "C", .adGroup = "G"};
  options.labels = true;
  EXPECT_EQ(ExportBuilt(request, options),
            "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,"
            "Keyword,Match Type,Bid,Name,Label\r\n"
            "Format Version,,,,,,,,,,,6.0,\r\n"
            "Label,,-1,,,,,,,,,,seed\r\n"
            "Label,,-3,,,,,,,,,,append\r\n"
            "Label,,-4,,,,,,,,,,substitution\r\n"
            "Ad Group,Paused,,,C,G,,,,,,,\r\n"
            "Keyword,Paused,-7,,C,G,,,hotel,Broad,,,\r\n"
            "Keyword Label,,-1,-7,,,,,,,,,\r\n"
            "Ad Group Negative Keyword,Active,,,C,G,,,free,Phrase,,,\r\n"
            "Keyword,Paused,-8,,C,G,,,hotel Boston,Broad,,,\r\n"
            "Keyword Label,,-3,-8,,,,,,,,,\r\n"
            "Ad Group Negative Keyword,Active,,,C,G,,,free Boston,Phrase,,,\r\n"
            "Keyword,Paused,-9,,C,G,,,inn,Broad,,,\r\n"
            "Keyword Label,,-1,-9,,,,,,,,,\r\n"
            "Keyword Label,,-4,-9,,,,,,,,,\r\n"
            "Keyword,Paused,-10,,C,G,,,inn Boston,Broad,,,\r\n"
            "Keyword Label,,-3,-10,,,,,,,,,\r\n"
            "Keyword Label,,-4,-10,,,,,,,,,\r\n");
}

// A reference key holds within one upload, and a label's name is unique in
// the account, so a bulk file with labels cannot go out as numbered files.
TEST(KeywordExtrasTest, MicrosoftLabelsNeedTheBulkFileInOneUpload) {
  ListRequest request{.keywordsText = "a\nb\nc", .withOrigins = true};
  tamberlo::testing::RecordingSink sink;
  const BuildOutcome outcome = BuildList(request, sink);
  for (const std::size_t rows : {std::size_t{0}, std::size_t{8}}) {
    SCOPED_TRACE(rows);
    ExportOptions options{
        .format = ExportFormat::MicrosoftAdvertising, .campaign = "C", .adGroup = "G"};
    options.labels = true;
    if (rows != 0) options.limits.bulkFileRows = rows;
    options.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
    std::string out;
    const ExportResult result = ExportList(outcome.listText, options, out);
    EXPECT_EQ(result.labelsOverOneFile, rows != 0);
    EXPECT_TRUE(result.fileStarts.empty());
  }
}

TEST(KeywordExtrasTest, LabelsNameTheOrigin) {
  const std::pair<LineOrigin, std::string_view> cases[] = {
      {{}, "seed"},
      {{.word = 0, .side = AffixSide::Before}, "prefix"},
      {{.word = 0, .side = AffixSide::After, .kind = LineKind::Typo}, "append;typo"},
      {{.kind = LineKind::Misspelling}, "seed;misspelling"},
  };
  for (const auto& [origin, labels] : cases) {
    SCOPED_TRACE(labels);
    EXPECT_EQ(OriginLabels(origin), labels);
  }
}

}  // namespace
}  // namespace tamberlo::platforms
