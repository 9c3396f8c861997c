#include "platforms/export.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>

#include "platforms/duplicate_filter.h"
#include "platforms/writers.h"

namespace tamberlo::platforms {
namespace {

std::string Export(std::string_view list, const ExportOptions& options,
                   ExportResult* result = nullptr, std::string* rejected = nullptr) {
  std::string out;
  const ExportResult got = ExportList(list, options, out, rejected);
  if (result != nullptr) *result = got;
  return out;
}

ExportOptions Editor(ExportFormat format) {
  return {.format = format, .campaign = "Hotels", .adGroup = "Boston"};
}

struct DuplicateCase {
  std::string_view name;
  std::string_view list;
  std::string_view kept;
};

TEST(RemoveDuplicatesTest, SameTextAnyCapitalsSameMatchType) {
  const DuplicateCase cases[] = {
      {.name = "repeats", .list = "a\r\nb\r\na\r\nb", .kept = "a\r\nb"},
      {.name = "first kept", .list = "Hotel\r\nhotel\r\nHOTEL", .kept = "Hotel"},
      {.name = "match types differ",
       .list = "hotel\r\n\"hotel\"\r\n[hotel]\r\n\"Hotel\"\r\n[HOTEL]",
       .kept = "hotel\r\n\"hotel\"\r\n[hotel]"},
      {.name = "Latin-1 capitals",
       .list = "H\xC3\x94TEL \xC3\x89T\xC3\x89\r\nh\xC3\xB4tel \xC3\xA9t\xC3\xA9",
       .kept = "H\xC3\x94TEL \xC3\x89T\xC3\x89"},
      {.name = "Y with diaeresis changes its lead byte",
       .list = "\xC5\xB8\r\n\xC3\xBF",
       .kept = "\xC5\xB8"},
      {.name = "capitals of every script", .list = "\xD0\x91\r\n\xD0\xB1", .kept = "\xD0\x91"},
      {.name = "blanks in the notation",
       .list = "[ hotel ]\r\n[hotel]\r\n  hotel\r\nhotel ",
       .kept = "[hotel]\r\nhotel"},
      {.name = "runs of spaces are one", .list = "a b\r\na  b", .kept = "a b"},
      {.name = "empty lines", .list = "a\r\n\r\n\r\nb", .kept = "a\r\n\r\nb"},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportResult result;
    EXPECT_EQ(Export(c.list, {.removeDuplicates = true}, &result), c.kept);
    EXPECT_EQ(result.written + result.DroppedCount(DropReason::Duplicate),
              static_cast<std::size_t>(std::count(c.list.begin(), c.list.end(), '\n')) + 1);
  }
}

// The platform of the format, or of the check, decides what counts as the
// same; with neither, only what both platforms count as the same.
TEST(RemoveDuplicatesTest, ByTheTargetPlatformsRules) {
  constexpr std::string_view kList = "bed & breakfast\r\nbed breakfast\r\nhe.llo\r\nhe llo";
  struct Case {
    std::string_view name;
    ExportOptions options;
    std::string_view kept;
  };
  const Case cases[] = {
      {.name = "no platform", .options = {.removeDuplicates = true}, .kept = kList},
      {.name = "checked for Microsoft Advertising",
       .options = {.check = Platform::MicrosoftAdvertising, .removeDuplicates = true},
       .kept = "bed & breakfast\r\nhe.llo\r\nhe llo"},
      {.name = "checked for Google Ads",
       .options = {.check = Platform::GoogleAds, .removeDuplicates = true},
       .kept = "bed & breakfast\r\nbed breakfast\r\nhe.llo"},
      {.name = "Microsoft Advertising file",
       .options = {.format = ExportFormat::MicrosoftAdvertising,
                   .campaign = "C",
                   .adGroup = "G",
                   .removeDuplicates = true},
       .kept = "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,"
               "Keyword,Match Type,Bid,Name\r\n"
               "Format Version,,,,,,,,,,,6.0\r\n"
               "Keyword,Active,,,C,G,,,bed & breakfast,Broad,,\r\n"
               "Keyword,Active,,,C,G,,,he.llo,Broad,,\r\n"
               "Keyword,Active,,,C,G,,,he llo,Broad,,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Export(kList, c.options), c.kept);
  }
}

TEST(RemoveDuplicatesTest, TableGrowsPastItsFirstSize) {
  std::string list;
  for (int i = 0; i < 5000; ++i) list.append("k").append(std::to_string(i)).append("\n");
  for (int i = 4999; i >= 0; --i) list.append("K").append(std::to_string(i)).append("\n");
  DuplicateFilter filter(list, 1);
  std::size_t first = 0;
  ForEachLine(list, [&](std::string_view line) {
    if (filter.IsFirst(line)) ++first;
  });
  EXPECT_EQ(first, 5000u);
}

struct NegativeCase {
  std::string_view name;
  ExportOptions options;
  std::string_view out;
  std::size_t broadDropped = 0;
};

TEST(NegativesTest, EveryKeywordAsANegativeOfItsMatchType) {
  constexpr std::string_view kList = "a b\r\n\"a b\"\r\n[a b]";
  const NegativeCase cases[] = {
      {.name = "keyword list", .options = {.negative = true}, .out = "-a b\r\n-\"a b\"\r\n-[a b]"},
      {.name = "keyword list for Google Ads",
       .options = {.check = Platform::GoogleAds, .negative = true},
       .out = "-a b\r\n-\"a b\"\r\n-[a b]"},
      {.name = "keyword list for Microsoft Advertising drops broad",
       .options = {.check = Platform::MicrosoftAdvertising, .negative = true},
       .out = "-\"a b\"\r\n-[a b]",
       .broadDropped = 1},
      {.name = "Google Ads Editor",
       .options = {.format = ExportFormat::GoogleAdsEditor,
                   .campaign = "C",
                   .adGroup = "G",
                   .negative = true},
       .out = "Campaign,Ad group,Keyword,Criterion Type\r\n"
              "C,G,a b,Negative Broad\r\n"
              "C,G,a b,Negative Phrase\r\n"
              "C,G,a b,Negative Exact\r\n"},
      {.name = "Microsoft Advertising drops broad",
       .options = {.format = ExportFormat::MicrosoftAdvertising,
                   .campaign = "C",
                   .adGroup = "G",
                   .negative = true},
       .out = "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,"
              "Keyword,Match Type,Bid,Name\r\n"
              "Format Version,,,,,,,,,,,6.0\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,a b,Phrase,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,a b,Exact,,\r\n",
       .broadDropped = 1},
  };
  for (const NegativeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportResult result;
    EXPECT_EQ(Export(kList, c.options, &result), c.out);
    EXPECT_EQ(result.DroppedCount(DropReason::BroadNegative), c.broadDropped);
    EXPECT_EQ(result.DroppedTotal(), c.broadDropped);
    EXPECT_EQ(result.written, 3 - c.broadDropped);
  }
}

// Names and keywords that need RFC 4180 quoting, and one that must not get it.
constexpr std::string_view kQuotingList =
    "cheap hotels\r\n\"say \"hi\"\"\r\n[a,b]\r\n\"new york\"\r\n[h\xC3\xB4tel]";

TEST(WritersTest, GoogleAdsEditorFileByteForByte) {
  const ExportOptions options = {.format = ExportFormat::GoogleAdsEditor,
                                 .campaign = "Hotels, \"Boston\"",
                                 .adGroup = "Cheap\nrooms"};
  EXPECT_EQ(Export(kQuotingList, options),
            "Campaign,Ad group,Keyword,Criterion Type\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap\nrooms\",cheap hotels,Broad\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap\nrooms\",\"say \"\"hi\"\"\",Phrase\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap\nrooms\",\"a,b\",Exact\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap\nrooms\",new york,Phrase\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap\nrooms\",h\xC3\xB4tel,Exact\r\n");
}

TEST(WritersTest, MicrosoftBulkFileByteForByte) {
  const ExportOptions options = {
      .format = ExportFormat::MicrosoftAdvertising, .campaign = "Hotels", .adGroup = "Boston, MA"};
  EXPECT_EQ(Export(kQuotingList, options),
            "\xEF\xBB\xBF"
            "Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
            "Match Type,Bid,Name\r\n"
            "Format Version,,,,,,,,,,,6.0\r\n"
            "Keyword,Active,,,Hotels,\"Boston, MA\",,,cheap hotels,Broad,,\r\n"
            "Keyword,Active,,,Hotels,\"Boston, MA\",,,\"say \"\"hi\"\"\",Phrase,,\r\n"
            "Keyword,Active,,,Hotels,\"Boston, MA\",,,\"a,b\",Exact,,\r\n"
            "Keyword,Active,,,Hotels,\"Boston, MA\",,,new york,Phrase,,\r\n"
            "Keyword,Active,,,Hotels,\"Boston, MA\",,,h\xC3\xB4tel,Exact,,\r\n");
}

TEST(WritersTest, LineEndIsTheCallersChoice) {
  ExportOptions options = Editor(ExportFormat::GoogleAdsEditor);
  options.lineEnd = "\n";
  EXPECT_EQ(Export("a\r\n[b]", options),
            "Campaign,Ad group,Keyword,Criterion Type\nHotels,Boston,a,Broad\n"
            "Hotels,Boston,b,Exact\n");
  EXPECT_EQ(Export("a\r\n[b]", {.removeDuplicates = true, .lineEnd = "\n"}), "a\n[b]");
}

TEST(WritersTest, EmptyListGivesTheHeadersAlone) {
  EXPECT_EQ(Export("", {}), "");
  EXPECT_EQ(Export("", Editor(ExportFormat::GoogleAdsEditor)),
            "Campaign,Ad group,Keyword,Criterion Type\r\n");
}

TEST(WritersTest, CsvFieldQuotedOnlyWhenItMustBe) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain text", "plain text"}, {" spaces kept ", " spaces kept "},
      {"a,b", "\"a,b\""},           {"\"", "\"\"\"\""},
      {"a\"\"b", "\"a\"\"\"\"b\""}, {"cr\rhere", "\"cr\rhere\""},
      {"lf\nhere", "\"lf\nhere\""}, {"", ""},
  };
  for (const auto& [field, written] : cases) {
    SCOPED_TRACE(testing::PrintToString(field));
    std::string out;
    AppendCsvField(out, field);
    EXPECT_EQ(out, written);
  }
}

TEST(CheckTest, RejectedKeywordsAreCountedAndListed) {
  const std::string tooLong(81, 'x');
  const std::string list = "good\r\n\"\"\r\n[" + tooLong + "]\r\n" +
                           "a b c d e f g h i j k\r\n\"50% off\"\r\nGood\r\n\"tab\there!\"\r\ngood";
  ExportOptions options = Editor(ExportFormat::GoogleAdsEditor);
  options.check = Platform::GoogleAds;
  options.removeDuplicates = true;
  ExportResult result;
  std::string rejected;
  EXPECT_EQ(Export(list, options, &result, &rejected),
            "Campaign,Ad group,Keyword,Criterion Type\r\nHotels,Boston,good,Broad\r\n");
  EXPECT_EQ(result.written, 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::Empty), 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::TooLong), 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::TooManyWords), 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::CharacterNotAccepted), 2u);
  EXPECT_EQ(result.DroppedCount(DropReason::Duplicate), 2u);
  EXPECT_EQ(result.DroppedTotal(), 7u);
  EXPECT_EQ(rejected,
            "Keyword\tMatch Type\tReason\n"
            "\tPhrase\tempty\n" +
                tooLong + "\tExact\ttoo long\n" +
                "a b c d e f g h i j k\tBroad\ttoo many words\n"
                "50% off\tPhrase\tcharacter not accepted\n"
                "Good\tBroad\tduplicate\n"
                "tab here!\tPhrase\tcharacter not accepted\n"
                "good\tBroad\tduplicate\n");
}

TEST(CheckTest, NothingChosenKeepsEveryLine) {
  constexpr std::string_view kList =
      "a\r\n\r\na\r\n\"b\"\r\n["
      "c]";
  ExportResult result;
  EXPECT_FALSE(ChangesTheList({}));
  EXPECT_EQ(Export(kList, {}, &result), kList);
  EXPECT_EQ(result.written, 5u);
  EXPECT_EQ(result.DroppedTotal(), 0u);
}

// An export that might not fit its budget stops before writing a byte; one
// that fits, or has no budget, is the same as ever.
TEST(MemoryBudgetTest, CheckedBeforeAnythingIsWritten) {
  const std::string list = "hotel\r\n\"motel\"\r\n[inn]";
  ExportOptions options = Editor(ExportFormat::GoogleAdsEditor);
  const std::string unlimited = Export(list, options);

  options.memoryBudget = 1 << 20;
  EXPECT_EQ(Export(list, options), unlimited);

  options.memoryBudget = unlimited.size() / 2;
  std::string out = "before";
  EXPECT_THROW(ExportList(list, options, out), std::bad_alloc);
  EXPECT_EQ(out, "before");
}

}  // namespace
}  // namespace tamberlo::platforms
