/*
 * Checks how a keyword list, one keyword to a line with quotes or brackets for the match type and
 * a leading dash for a negative, comes out as a plain list, a Google Ads Editor CSV or a Microsoft
 * Advertising bulk file. Many tests send a list and its options through Export or ExpectExports,
 * which run ExportList into a fresh string, and compare the output byte for byte along with the
 * counts. The sink tests collect the same bytes in a RecordingSink and hold them against a
 * string's or one thread's. Where thread counts are compared, one thread runs first, since its
 * output is the yardstick for the others.
 */
#include "platforms/export.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "platforms/writers.h"

namespace tamberlo::platforms {
namespace {

// Starts from an empty string each time, so what comes back is this export's output alone. A null
// result drops the counts here; a null rejected is handed on to ExportList as it is.
std::string Export(std::string_view list, const ExportOptions& options,
                   ExportResult* result = nullptr, std::string* rejected = nullptr) {
  std::string out;
  const ExportResult got = ExportList(list, options, out, rejected);
  if (result != nullptr) *result = got;
  return out;
}

// Names without a comma or quote, so they show up unquoted in the expected rows as
// "Hotels,Boston". Tests that need other names or the short "C" and "G" use Named or build their
// own options.
ExportOptions Editor(ExportFormat format) {
  return {.format = format, .campaign = "Hotels", .adGroup = "Boston"};
}

// One list and the lines that must survive, in list order. The first spelling met is the one kept:
// "Hotel", "hotel", "HOTEL" leaves "Hotel".
struct DuplicateCase {
  std::string_view name;
  std::string_view list;
  std::string_view kept;
};

// Match type and the leading dash are part of what makes two lines the same, while capitals and
// extra blanks are not. In the "match types differ" case five lines leave three: the broad, phrase
// and exact forms stay, and "Hotel" in quotes and HOTEL in brackets go as repeats.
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
      {.name = "empty lines are never kept", .list = "a\r\n\r\n\r\nb", .kept = "a\r\nb"},
      {.name = "a negative is no repeat of what it excludes",
       .list = "a\r\n-a\r\n-\"a\"\r\n-[a]\r\n-A\r\n- a",
       .kept = "a\r\n-a\r\n-\"a\"\r\n-[a]"},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportResult result;
    EXPECT_EQ(Export(c.list, {.removeDuplicates = true}, &result), c.kept);
    // No line may vanish uncounted: each is either written or dropped for a reason. None of the
    // lists ends with a line end, so the number of lines is the number of '\n' plus one. For "a",
    // two empty lines and "b" that is 3 + 1 = 4, made of two written and two dropped as empty.
    EXPECT_EQ(result.written + result.DroppedTotal(),
              static_cast<std::size_t>(std::count(c.list.begin(), c.list.end(), '\n')) + 1);
  }
}

// With every keyword made a negative, a line's own "-" changes nothing.
TEST(RemoveDuplicatesTest, AllNegativeAlikeWithOrWithoutTheirDash) {
  // "a" turns into "-a" first, so the list's own "-a" is then a repeat of it; "[a]" turns into
  // "-[a]", another match type, and stays.
  EXPECT_EQ(Export("a\r\n-a\r\n[a]", {.removeDuplicates = true, .negative = true}), "-a\r\n-[a]");
}

// The platform of the format, or of the check, decides what counts as the
// same; with neither, only what both platforms count as the same.
TEST(RemoveDuplicatesTest, ByTheTargetPlatformsRules) {
  // Two pairs, each the same keyword to one platform only: the "&" pair to Microsoft Advertising,
  // the pair with a dot to Google Ads. A rule applied for the wrong platform therefore drops the
  // wrong line instead of going unnoticed.
  constexpr std::string_view kList = "bed & breakfast\r\nbed breakfast\r\nhe.llo\r\nhe llo";
  struct Case {
    std::string_view name;
    ExportOptions options;
    std::string_view kept;
  };
  // Without a platform all four lines stay, since neither pair is the same to both. The last case
  // sets no check at all: the file format alone has to bring in Microsoft Advertising's rules, and
  // the same three keywords survive as in its checked list.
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
               "Ad Group,Paused,,,C,G,,,,,,\r\n"
               "Keyword,Paused,,,C,G,,,bed & breakfast,Broad,,\r\n"
               "Keyword,Paused,,,C,G,,,he.llo,Broad,,\r\n"
               "Keyword,Paused,,,C,G,,,he llo,Broad,,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Export(kList, c.options), c.kept);
  }
}

// The lines are decided on threads by line ranges and the repeats found in
// many small tables by hash: the first of each keyword is kept whichever
// range or table it falls in, and nothing changes with the number of threads.
TEST(RemoveDuplicatesTest, SameOutputOnAnyNumberOfThreads) {
  // Builds 10,001 lines: k0 to k4999 upwards, the same numbers downwards with a capital K, and one
  // more k1. Running the second half backwards puts a keyword and its repeat at very different
  // distances, so they land in the same line range in some places and in different ones in others.
  std::string list;
  for (int i = 0; i < 5000; ++i) list.append("k").append(std::to_string(i)).append("\r\n");
  for (int i = 4999; i >= 0; --i) {
    // Multiples of 7 get brackets and so become exact keywords that repeat nothing before them.
    // Multiples of 5 get parentheses, which Google Ads does not accept, so they are dropped for
    // that reason and must not be counted as repeats.
    list.append(i % 7 == 0 ? "[K" : "K").append(std::to_string(i)).append(i % 7 == 0 ? "]" : "");
    list.append(i % 5 == 0 ? "(refused)\r\n" : "\r\n");
  }
  list.append("k1");  // a last line without a line end
  const ExportOptions options{.check = Platform::GoogleAds, .removeDuplicates = true};
  std::string outByOne;
  std::string rejectedByOne;
  // One thread has to come first: its output and rejected lines are stored and compared with those
  // of 2, 3 and 7 threads. Odd counts also split the list at uneven places.
  for (const std::size_t threads : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE(threads);
    ExportOptions threaded = options;
    threaded.threads = threads;
    ExportResult result;
    std::string rejected;
    // Both strings are new in each round, so nothing left from the run before can make the
    // comparison pass.
    const std::string out = Export(list, threaded, &result, &rejected);
    // Every seventh K in brackets is a keyword of its own, every fifth refused.
    EXPECT_EQ(result.written, 5000u + 715u - 143u);
    EXPECT_EQ(result.DroppedCount(DropReason::CharacterNotAccepted), 1000u);
    EXPECT_EQ(result.DroppedCount(DropReason::Duplicate), 5000u - 1000u - 572u + 1u);
    EXPECT_TRUE(out.starts_with("k0\r\nk1\r\n"));
    // The downward half ends at 0, but K0 is a multiple of 5 and refused, and the small numbers
    // without brackets repeat the first half. That leaves 21, 14 and 7 as the last exact keywords,
    // and shows that list order survives the threads.
    EXPECT_TRUE(out.ends_with("\r\n[K21]\r\n[K14]\r\n[K7]"));
    if (threads == 1) {
      outByOne = out;
      rejectedByOne = rejected;
    }
    EXPECT_EQ(out, outByOne);
    EXPECT_EQ(rejected, rejectedByOne);
  }
}

// On threads the list's lines are copied in runs of those written as they
// stand; a line with blanks to trim, a "-" or quotes to add, a line end
// other than the output's, or a repeat ends a run, and the output is the
// same as one thread's, line by line.
TEST(RemoveDuplicatesTest, LinesCopiedInRunsAsOneThreadWritesThem) {
  // Each entry is a form that can be copied as it stands or one that has to be rewritten, placed
  // side by side so that runs are short and end for different reasons. "[ inn ]" needs its blanks
  // trimmed, "- cheap" loses the blank after its dash, and "[spa]" can go out unchanged.
  constexpr std::string_view kLines[] = {
      "hotel",  " hotel",    "motel ", "[ inn ]",  "-free",    "- cheap", "\"spa\"", "[spa]",
      "-\"a\"", "-[ b ]",    "HOTEL",  "",         "x\ty",     "-",       "[]",      "a\rb",
      "spa\r",  "\" spa \"", "-hotel", "-\"spa\"", "hotel  x", "bed & b", "bed b",   "ok"};
  std::string list;
  for (std::size_t i = 0; i < 12'000; ++i) {
    list.append(kLines[i % std::size(kLines)]);
    // The table has 24 entries, a multiple of 3, so the same eight of them stay without a number.
    // "hotel" is one, and comes back bare every 24 lines as a close repeat; the numbered ones
    // repeat from much further away.
    if (i % 3 != 0) list.append(std::to_string(i % 1500));  // again 6,000 lines on
    // A line end of the other kind every eleventh line. With "\r\n" as the output's line end these
    // few lines cannot be copied as they stand; in the "LF" case it is the other ten that cannot.
    list.append(i % 11 == 0 ? "\n" : "\r\n");
  }
  // The end of the list is a special place for copying, since there is no line end to take along.
  // The closing check of this test looks for this very word.
  list.append("last");  // no line end
  struct Case {
    std::string_view name;
    ExportOptions options;
  };
  // Each set of options changes which lines may be copied unchanged. With all made negative, for
  // instance, "hotel" needs a dash put before it while "-free" can stay as it is.
  const Case cases[] = {
      {.name = "repeats", .options = {.removeDuplicates = true}},
      {.name = "checked", .options = {.check = Platform::GoogleAds, .removeDuplicates = true}},
      {.name = "LF", .options = {.removeDuplicates = true, .lineEnd = "\n"}},
      {.name = "all negative", .options = {.removeDuplicates = true, .negative = true}},
      {.name = "broad negatives as phrase",
       .options = {.check = Platform::MicrosoftAdvertising, .removeDuplicates = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string byOne;
    ExportResult one;
    // The single-thread run fills byOne and one, so it has to stay at the front of this list. In
    // that first round the comparisons below hold trivially; they start to mean something from two
    // threads on.
    for (const std::size_t threads : {1u, 2u, 3u, 7u}) {
      SCOPED_TRACE(threads);
      ExportOptions threaded = c.options;
      threaded.threads = threads;
      ExportResult result;
      const std::string out = Export(list, threaded, &result);
      if (threads == 1) {
        byOne = out;
        one = result;
      }
      EXPECT_EQ(out, byOne);
      EXPECT_EQ(result.written, one.written);
      // Compares the counts for each reason and not just their sum, so a line dropped for another
      // reason on other threads would show even if the output were the same.
      EXPECT_EQ(result.dropped, one.dropped);
      EXPECT_EQ(result.broadNegativesAsPhrase, one.broadNegativesAsPhrase);
    }
    // Ties down the one-thread output itself, on which the other runs lean. The last keyword
    // follows the line end asked for, not the one used in the list, gains a dash when all are
    // negatives, and has no line end after it.
    EXPECT_TRUE(
        byOne.ends_with(std::string(c.options.lineEnd) + (c.options.negative ? "-last" : "last")));
  }
}

constexpr std::string_view kMicrosoftHeader =
    "\xEF\xBB\xBFType,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
    "Match Type,Bid,Name\r\n"
    "Format Version,,,,,,,,,,,6.0\r\n";
// The five columns written when no final URL or bid is set. Unlike the bulk file it has neither a
// byte order mark nor a version row.
constexpr std::string_view kGoogleHeader = "Campaign,Ad group,Keyword,Criterion Type,Status\r\n";

// One export and all that is expected of it. The counts default to zero, so a case that leaves
// them out still asserts that no broad negative was turned into phrase and no keyword was dropped
// as empty.
struct FormatCase {
  std::string_view name;
  std::string_view list;
  ExportOptions options;
  // Owns its text, because the expected output is often put together at run time from a header
  // constant and the rows. The list is just a view and must point at something that outlives the
  // case, such as a literal.
  std::string out;
  std::size_t broadAsPhrase = 0;
  std::size_t empty = 0;
};

// The same list through each form, byte for byte, with what was counted.
void ExpectExports(const FormatCase& c) {
  SCOPED_TRACE(c.name);
  ExportResult result;
  // The output is compared first, but none of these checks stops the function, so a wrong count is
  // reported together with wrong bytes.
  EXPECT_EQ(Export(c.list, c.options, &result), c.out);
  EXPECT_EQ(result.broadNegativesAsPhrase, c.broadAsPhrase);
  EXPECT_EQ(result.DroppedCount(DropReason::Empty), c.empty);
}

// One-letter names keep the expected rows short: a row reads "C,G,a,Broad,Paused". Status, limits
// and check stay at their defaults, and callers change the returned copy where a test needs more.
ExportOptions Named(ExportFormat format, bool negative = false) {
  return {.format = format, .campaign = "C", .adGroup = "G", .negative = negative};
}

// Repeats are not removed here, so turning broad into phrase for Microsoft Advertising shows as
// two equal lines, one of which is counted in broadAsPhrase. The plain list does this only when
// checked for that platform, while the bulk file does it from its format alone.
TEST(NegativesTest, EveryKeywordAsANegativeOfItsMatchType) {
  constexpr std::string_view kList = "a b\r\n\"a b\"\r\n[a b]";
  const FormatCase cases[] = {
      {.name = "keyword list",
       .list = kList,
       .options = {.negative = true},
       .out = "-a b\r\n-\"a b\"\r\n-[a b]"},
      {.name = "keyword list for Google Ads",
       .list = kList,
       .options = {.check = Platform::GoogleAds, .negative = true},
       .out = "-a b\r\n-\"a b\"\r\n-[a b]"},
      {.name = "keyword list for Microsoft Advertising: broad as phrase",
       .list = kList,
       .options = {.check = Platform::MicrosoftAdvertising, .negative = true},
       .out = "-\"a b\"\r\n-\"a b\"\r\n-[a b]",
       .broadAsPhrase = 1},
      {.name = "Google Ads Editor",
       .list = kList,
       .options = Named(ExportFormat::GoogleAdsEditor, true),
       .out = std::string(kGoogleHeader) + "C,G,a b,Negative Broad,\r\n"
                                           "C,G,a b,Negative Phrase,\r\n"
                                           "C,G,a b,Negative Exact,\r\n"},
      {.name = "Microsoft Advertising: broad as phrase, under the ad group's record",
       .list = kList,
       .options = Named(ExportFormat::MicrosoftAdvertising, true),
       .out = std::string(kMicrosoftHeader) +
              "Ad Group,Paused,,,C,G,,,,,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,a b,Phrase,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,a b,Phrase,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,a b,Exact,,\r\n",
       .broadAsPhrase = 1},
  };
  for (const FormatCase& c : cases) ExpectExports(c);
}

// What --negative writes reads back as negatives: "-free" was once exported as
// the positive keyword "-free", targeting the very searches to exclude.
TEST(NegativesTest, LeadingMinusIsANegativeOfThatMatchType) {
  // Covers the dash at its edges. " -[free] " has blanks around it and is still a negative,
  // "wi-fi" has its dash inside and stays a positive keyword, and a "-" with nothing after it
  // counts as empty, hence the one empty in the first three cases.
  constexpr std::string_view kList = "-free\r\n-\"free trial\"\r\n -[free] \r\nwi-fi\r\n-";
  // In the last case the dash must not count toward the keyword's text: ten words after it are
  // still accepted, while "(x)" is refused for its parentheses as it would be without the dash.
  // That refusal is not an empty keyword, so empty stays at zero.
  const FormatCase cases[] = {
      {.name = "keyword list keeps the notation",
       .list = kList,
       .options = {.removeDuplicates = true},
       .out = "-free\r\n-\"free trial\"\r\n-[free]\r\nwi-fi",
       .empty = 1},
      {.name = "Google Ads Editor",
       .list = kList,
       .options = Named(ExportFormat::GoogleAdsEditor),
       .out = std::string(kGoogleHeader) + "C,G,free,Negative Broad,\r\n"
                                           "C,G,free trial,Negative Phrase,\r\n"
                                           "C,G,free,Negative Exact,\r\n"
                                           "C,G,wi-fi,Broad,Paused\r\n",
       .empty = 1},
      {.name = "Microsoft Advertising",
       .list = kList,
       .options = Named(ExportFormat::MicrosoftAdvertising),
       .out = std::string(kMicrosoftHeader) +
              "Ad Group,Paused,,,C,G,,,,,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,free,Phrase,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,free trial,Phrase,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,free,Exact,,\r\n"
              "Keyword,Paused,,,C,G,,,wi-fi,Broad,,\r\n",
       .broadAsPhrase = 1,
       .empty = 1},
      {.name = "checked against the negative's own text",
       .list = "-\"a b c d e f g h i j\"\r\n-(x)",
       .options = {.format = ExportFormat::GoogleAdsEditor,
                   .campaign = "C",
                   .adGroup = "G",
                   .check = Platform::GoogleAds},
       .out = std::string(kGoogleHeader) + "C,G,a b c d e f g h i j,Negative Phrase,\r\n"},
  };
  for (const FormatCase& c : cases) ExpectExports(c);
}

// Repeats are found in what is written: for Microsoft Advertising a broad
// negative is a phrase negative, so it repeats a phrase negative of its text.
TEST(NegativesTest, RepeatsAreFoundAsTheNegativesAreWritten) {
  // The two file formats get no check here, so the rule about what counts as a repeat has to come
  // from the format.
  ExportOptions microsoft = Named(ExportFormat::MicrosoftAdvertising);
  microsoft.removeDuplicates = true;
  ExportOptions google = Named(ExportFormat::GoogleAdsEditor);
  google.removeDuplicates = true;
  // The counts are plain members without defaults and the cases are listed by position, so the
  // order of the fields matters: duplicates come before broadAsPhrase.
  const struct {
    std::string_view name;
    ExportOptions options;
    std::string out;
    std::size_t duplicates;
    std::size_t broadAsPhrase;
  } cases[] = {
      {"Microsoft Advertising", microsoft,
       std::string(kMicrosoftHeader) + "Ad Group,Paused,,,C,G,,,,,,\r\n" +
           "Ad Group Negative Keyword,Active,,,C,G,,,free,Phrase,,\r\n",
       1, 0},
      {"a list checked for Microsoft Advertising",
       {.check = Platform::MicrosoftAdvertising, .removeDuplicates = true},
       "-\"free\"",
       1,
       0},
      {"Google Ads takes broad negatives", google,
       std::string(kGoogleHeader) + "C,G,free,Negative Phrase,\r\nC,G,Free,Negative Broad,\r\n", 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportResult result;
    // The phrase negative comes first. For Microsoft Advertising "-Free" would be written as
    // phrase too and repeats it; being dropped, it is not counted as turned into phrase, hence 1
    // and 0. Google Ads keeps both, the second with its capital.
    EXPECT_EQ(Export("-\"free\"\r\n-Free", c.options, &result), c.out);
    EXPECT_EQ(result.DroppedCount(DropReason::Duplicate), c.duplicates);
    EXPECT_EQ(result.broadNegativesAsPhrase, c.broadAsPhrase);
  }
  // Broad first: it is written as phrase and counted, the phrase one repeats it.
  ExportResult result;
  // The same pair the other way round gives the same single line but other counts: the broad
  // negative is the one written, so the change to phrase is counted, and the phrase one is dropped
  // as its repeat.
  EXPECT_EQ(Export("-free\r\n-\"free\"",
                   {.check = Platform::MicrosoftAdvertising, .removeDuplicates = true}, &result),
            "-\"free\"");
  EXPECT_EQ(result.broadNegativesAsPhrase, 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::Duplicate), 1u);
}

TEST(EmptyKeywordsTest, NeverWrittenWhateverTheOptions) {
  // Four ways to be empty: brackets around nothing, quotes around nothing, quotes around a blank,
  // and an empty line. Just "a" is left, so the expected count is 4 in each format.
  constexpr std::string_view kList = "[]\r\n\"\"\r\n\" \"\r\n\r\na";
  const FormatCase cases[] = {
      {.name = "keyword list with a step",
       .list = kList,
       .options = {.removeDuplicates = true},
       .out = "a",
       .empty = 4},
      {.name = "Google Ads Editor",
       .list = kList,
       .options = Named(ExportFormat::GoogleAdsEditor),
       .out = std::string(kGoogleHeader) + "C,G,a,Broad,Paused\r\n",
       .empty = 4},
      {.name = "Microsoft Advertising, negatives too",
       .list = kList,
       .options = Named(ExportFormat::MicrosoftAdvertising, true),
       .out = std::string(kMicrosoftHeader) + "Ad Group,Paused,,,C,G,,,,,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,a,Phrase,,\r\n",
       .broadAsPhrase = 1,
       .empty = 4},
  };
  for (const FormatCase& c : cases) ExpectExports(c);
}

// Negatives of the whole campaign, first, in the list's notation with or
// without the "-"; Microsoft Advertising's broad ones as phrase.
TEST(CampaignNegativesTest, WrittenForTheCampaignBeforeTheAdGroups) {
  // Mixes lines with and without a dash, since both mean a negative here. The empty line is passed
  // over without counting as a dropped keyword, as the cases' zero for empty shows, and the comma
  // in the last one needs CSV quotes.
  constexpr std::string_view kNegatives = "jobs\r\n-\"free\"\r\n\r\n[cheap, nasty]";
  ExportOptions google = Named(ExportFormat::GoogleAdsEditor);
  google.campaignNegatives = kNegatives;
  ExportOptions microsoft = Named(ExportFormat::MicrosoftAdvertising);
  microsoft.campaignNegatives = kNegatives;
  ExportOptions list;
  list.removeDuplicates = true;
  list.campaignNegatives = kNegatives;
  // Campaign rows leave the ad group column empty, "C,,jobs", and in the bulk file they stand
  // before the first Ad Group record. A plain list has no place for them and comes out as "a",
  // with nothing counted as turned into phrase.
  const FormatCase cases[] = {
      {.name = "Google Ads Editor",
       .list = "a",
       .options = google,
       .out = std::string(kGoogleHeader) + "C,,jobs,Campaign Negative Broad,\r\n"
                                           "C,,free,Campaign Negative Phrase,\r\n"
                                           "C,,\"cheap, nasty\",Campaign Negative Exact,\r\n"
                                           "C,G,a,Broad,Paused\r\n"},
      {.name = "Microsoft Advertising",
       .list = "a",
       .options = microsoft,
       .out = std::string(kMicrosoftHeader) +
              "Campaign Negative Keyword,Active,,,C,,,,jobs,Phrase,,\r\n"
              "Campaign Negative Keyword,Active,,,C,,,,free,Phrase,,\r\n"
              "Campaign Negative Keyword,Active,,,C,,,,\"cheap, nasty\",Exact,,\r\n"
              "Ad Group,Paused,,,C,G,,,,,,\r\n"
              "Keyword,Paused,,,C,G,,,a,Broad,,\r\n",
       .broadAsPhrase = 1},
      {.name = "a keyword list has no campaign", .list = "a", .options = list, .out = "a"},
  };
  for (const FormatCase& c : cases) ExpectExports(c);
}

// A campaign negative the platform refuses would fail the import as a
// keyword would: it is left out, counted and listed the same way.
TEST(CampaignNegativesTest, CheckedAsTheKeywordsAre) {
  // The rejected text has a header line and then the keyword without its notation, its match type
  // and the reason, parted by tabs. Campaign negatives have no mark of their own there.
  struct CheckCase {
    std::string_view name;
    ExportFormat format;
    std::string negatives;
    std::string out;
    std::string rejected;
    std::size_t dropped = 0;
  };
  // One character over a hundred, which Microsoft Advertising refuses as too long. The eleven-word
  // phrase beside it is accepted there but refused by Google Ads, so the two cases show that each
  // platform's own limits are applied.
  const std::string longNegative(101, 'n');
  // The long broad negative would have been written as phrase, yet the rejected text calls it
  // Broad: what is listed is the match type the list gave.
  const CheckCase cases[] = {
      {.name = "Google Ads Editor",
       .format = ExportFormat::GoogleAdsEditor,
       .negatives = "jobs\r\n-\"a b c d e f g h i j k\"\r\n[(free)]",
       .out = std::string(kGoogleHeader) +
              "C,,jobs,Campaign Negative Broad,\r\nC,G,a,Broad,Paused\r\n",
       .rejected = "Keyword\tMatch Type\tReason\n"
                   "a b c d e f g h i j k\tPhrase\ttoo many words\n"
                   "(free)\tExact\tcharacter not accepted\n",
       .dropped = 2},
      {.name = "Microsoft Advertising",
       .format = ExportFormat::MicrosoftAdvertising,
       .negatives = longNegative + "\r\n\"a b c d e f g h i j k\"",
       .out = std::string(kMicrosoftHeader) +
              "Campaign Negative Keyword,Active,,,C,,,,a b c d e f g h i j k,Phrase,,\r\n"
              "Ad Group,Paused,,,C,G,,,,,,\r\nKeyword,Paused,,,C,G,,,a,Broad,,\r\n",
       .rejected = "Keyword\tMatch Type\tReason\n" + longNegative + "\tBroad\ttoo long\n",
       .dropped = 1},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options = Named(c.format);
    // The check has to be asked for, even for a file of that platform; the format alone decides
    // the columns and the repeats.
    options.check = PlatformOf(c.format);
    options.campaignNegatives = c.negatives;
    ExportResult result;
    std::string rejected;
    EXPECT_EQ(Export("a", options, &result, &rejected), c.out);
    EXPECT_EQ(rejected, c.rejected);
    EXPECT_EQ(result.DroppedTotal(), c.dropped);
    // In both cases one negative gets through. It has a count of its own, apart from the ad
    // group's keywords.
    EXPECT_EQ(result.campaignNegativesWritten, 1u);
  }
}

// With repeats removed, campaign negatives that the platform would take as
// one are written once, compared as they are written (Microsoft Advertising's
// broad as phrase) with the keywords' key, and the rest listed as repeats.
// The ad group's own "jobs" is not one of them.
TEST(CampaignNegativesTest, RepeatsAreRemovedAsTheyAreWritten) {
  struct DedupeCase {
    std::string_view name;
    ExportFormat format;
    std::string out;
    std::string rejected;
    std::size_t written = 0;
  };
  // Google Ads keeps broad, phrase and exact apart, so only the two spellings with capitals are
  // repeats. For Microsoft Advertising the broad "jobs" is written as phrase, so both the phrase
  // one and "-Jobs" repeat it, leaving two rows out of five.
  const DedupeCase cases[] = {
      {.name = "Google Ads Editor",
       .format = ExportFormat::GoogleAdsEditor,
       .out = std::string(kGoogleHeader) +
              "C,,jobs,Campaign Negative Broad,\r\nC,,jobs,Campaign Negative Phrase,\r\n"
              "C,,jobs,Campaign Negative Exact,\r\nC,G,jobs,Broad,Paused\r\n",
       .rejected = "Keyword\tMatch Type\tReason\n"
                   "Jobs\tBroad\tduplicate\nJOBS\tExact\tduplicate\n",
       .written = 3},
      {.name = "Microsoft Advertising",
       .format = ExportFormat::MicrosoftAdvertising,
       .out = std::string(kMicrosoftHeader) +
              "Campaign Negative Keyword,Active,,,C,,,,jobs,Phrase,,\r\n"
              "Campaign Negative Keyword,Active,,,C,,,,jobs,Exact,,\r\n"
              "Ad Group,Paused,,,C,G,,,,,,\r\nKeyword,Paused,,,C,G,,,jobs,Broad,,\r\n",
       .rejected = "Keyword\tMatch Type\tReason\n"
                   "jobs\tPhrase\tduplicate\nJobs\tBroad\tduplicate\nJOBS\tExact\tduplicate\n",
       .written = 2},
  };
  for (const DedupeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options = Named(c.format);
    options.removeDuplicates = true;
    // The spellings with capitals come after the plain ones, so the rows keep "jobs" and the
    // rejected text shows "Jobs" and "JOBS". A change of this order would change both expected
    // strings.
    options.campaignNegatives = "jobs\r\n\"jobs\"\r\n-Jobs\r\n[jobs]\r\n[JOBS]";
    ExportResult result;
    std::string rejected;
    EXPECT_EQ(Export("jobs", options, &result, &rejected), c.out);
    EXPECT_EQ(rejected, c.rejected);
    EXPECT_EQ(result.campaignNegativesWritten, c.written);
    // All five negatives are either written or repeats: 3 + 2 for Google Ads and 2 + 3 for
    // Microsoft Advertising. The keyword "jobs" must not add to it, being a positive one in the ad
    // group.
    EXPECT_EQ(result.DroppedCount(DropReason::Duplicate), 5 - c.written);
  }
}

// The status reaches keywords and, in the bulk file, the Ad Group record as well. Negatives do not
// follow it: their status is empty for Google Ads and Active for Microsoft Advertising in both
// settings, and the "-b" row is there to show that.
TEST(StatusTest, WhatTheFileCreatesIsPausedUnlessEnabled) {
  ExportOptions google = Named(ExportFormat::GoogleAdsEditor);
  ExportOptions microsoft = Named(ExportFormat::MicrosoftAdvertising);
  ExportOptions googleEnabled = google;
  googleEnabled.status = CreatedStatus::Enabled;
  ExportOptions microsoftEnabled = microsoft;
  microsoftEnabled.status = CreatedStatus::Enabled;
  constexpr std::string_view kList = "a\r\n-b";
  const FormatCase cases[] = {
      {.name = "Google Ads Editor, paused",
       .list = kList,
       .options = google,
       .out = std::string(kGoogleHeader) + "C,G,a,Broad,Paused\r\nC,G,b,Negative Broad,\r\n"},
      {.name = "Google Ads Editor, enabled",
       .list = kList,
       .options = googleEnabled,
       .out = std::string(kGoogleHeader) + "C,G,a,Broad,Enabled\r\nC,G,b,Negative Broad,\r\n"},
      {.name = "Microsoft Advertising, paused",
       .list = kList,
       .options = microsoft,
       .out = std::string(kMicrosoftHeader) + "Ad Group,Paused,,,C,G,,,,,,\r\n" +
              "Keyword,Paused,,,C,G,,,a,Broad,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,b,Phrase,,\r\n",
       .broadAsPhrase = 1},
      {.name = "Microsoft Advertising, enabled",
       .list = kList,
       .options = microsoftEnabled,
       .out = std::string(kMicrosoftHeader) + "Ad Group,Active,,,C,G,,,,,,\r\n" +
              "Keyword,Active,,,C,G,,,a,Broad,,\r\n" +
              "Ad Group Negative Keyword,Active,,,C,G,,,b,Phrase,,\r\n",
       .broadAsPhrase = 1},
  };
  for (const FormatCase& c : cases) ExpectExports(c);
}

// Split in list order; negatives do not count, and apply to every part.
TEST(AdGroupLimitTest, SplitIntoNumberedAdGroupsInListOrder) {
  // Five positive keywords at two to an ad group give three parts of 2, 2 and 1. The negative
  // stays in its place in the first part and goes to the head of the later ones, before their
  // keywords.
  ExportOptions google = Named(ExportFormat::GoogleAdsEditor);
  google.limits.keywordsPerAdGroup = 2;
  ExportOptions microsoft = Named(ExportFormat::MicrosoftAdvertising);
  microsoft.limits.keywordsPerAdGroup = 2;
  constexpr std::string_view kList = "a\r\n-n\r\nb\r\nc\r\n[d]\r\ne";
  // The negative is written three times in the bulk file, but broadAsPhrase is 1: it counts
  // keywords of the list, not rows.
  const FormatCase cases[] = {
      {.name = "Google Ads Editor",
       .list = kList,
       .options = google,
       .out = std::string(kGoogleHeader) +
              "C,G,a,Broad,Paused\r\nC,G,n,Negative Broad,\r\nC,G,b,Broad,Paused\r\n"
              "C,G (2),n,Negative Broad,\r\nC,G (2),c,Broad,Paused\r\nC,G (2),d,Exact,Paused\r\n"
              "C,G (3),n,Negative Broad,\r\nC,G (3),e,Broad,Paused\r\n"},
      {.name = "Microsoft Advertising: each part's record before its keywords",
       .list = kList,
       .options = microsoft,
       .out = std::string(kMicrosoftHeader) +
              "Ad Group,Paused,,,C,G,,,,,,\r\n"
              "Keyword,Paused,,,C,G,,,a,Broad,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G,,,n,Phrase,,\r\n"
              "Keyword,Paused,,,C,G,,,b,Broad,,\r\n"
              "Ad Group,Paused,,,C,G (2),,,,,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G (2),,,n,Phrase,,\r\n"
              "Keyword,Paused,,,C,G (2),,,c,Broad,,\r\n"
              "Keyword,Paused,,,C,G (2),,,d,Exact,,\r\n"
              "Ad Group,Paused,,,C,G (3),,,,,,\r\n"
              "Ad Group Negative Keyword,Active,,,C,G (3),,,n,Phrase,,\r\n"
              "Keyword,Paused,,,C,G (3),,,e,Broad,,\r\n",
       .broadAsPhrase = 1},
  };
  for (const FormatCase& c : cases) ExpectExports(c);
  ExportResult result;
  // Run again because ExpectExports does not look at the split counts. One ad group was split, and
  // the count of parts includes the first, which keeps the plain name "G".
  Export(kList, google, &result);
  EXPECT_EQ(result.adGroupsSplit, 1u);
  EXPECT_EQ(result.adGroupsFromSplits, 3u);
}

// A negative that comes after the split goes into the parts before it too,
// each after its Ad Group record in the file it is written in.
TEST(AdGroupLimitTest, LaterNegativesReachTheEarlierParts) {
  // With one keyword to a part, "b" has already opened "G (2)" when the negative comes. It is
  // written there first, then sent back to "G", and the later "G (3)" gets it ahead of "c".
  ExportOptions google = Named(ExportFormat::GoogleAdsEditor);
  google.limits.keywordsPerAdGroup = 1;
  ExportOptions microsoft = Named(ExportFormat::MicrosoftAdvertising);
  // Five rows to a file leave three beside the two header rows, which is small enough for a file
  // to end right after an Ad Group record. The next file must then repeat that record, since it
  // has to make sense by itself.
  microsoft.limits = {.keywordsPerAdGroup = 1, .bulkFileRows = 5};
  const std::string header(kMicrosoftHeader);
  const std::string kList = "a\r\nb\r\n-\"n\"\r\nc";
  EXPECT_EQ(Export(kList, google), std::string(kGoogleHeader) +
                                       "C,G,a,Broad,Paused\r\nC,G (2),b,Broad,Paused\r\n"
                                       "C,G (2),n,Negative Phrase,\r\nC,G,n,Negative Phrase,\r\n"
                                       "C,G (3),n,Negative Phrase,\r\nC,G (3),c,Broad,Paused\r\n");
  ExportResult result;
  const std::string out = Export(kList, microsoft, &result);
  std::vector<std::string> files;
  // fileStarts has no entry for the first file, so one more file than it has entries is read. The
  // loop with <= also gives the single file of an export that was not cut.
  for (std::size_t i = 0; i <= result.fileStarts.size(); ++i) {
    files.emplace_back(FileBytes(out, result, i));
  }
  // Going back to "G" for the negative in the third file takes a new record for it, though the
  // first file already has one. Each of the four files comes to exactly five rows with its two
  // header rows.
  EXPECT_EQ(files,
            (std::vector<std::string>{
                header + "Ad Group,Paused,,,C,G,,,,,,\r\nKeyword,Paused,,,C,G,,,a,Broad,,\r\n" +
                    "Ad Group,Paused,,,C,G (2),,,,,,\r\n",
                header + "Ad Group,Paused,,,C,G (2),,,,,,\r\n" +
                    "Keyword,Paused,,,C,G (2),,,b,Broad,,\r\n" +
                    "Ad Group Negative Keyword,Active,,,C,G (2),,,n,Phrase,,\r\n",
                header + "Ad Group,Paused,,,C,G,,,,,,\r\n" +
                    "Ad Group Negative Keyword,Active,,,C,G,,,n,Phrase,,\r\n" +
                    "Ad Group,Paused,,,C,G (3),,,,,,\r\n",
                header + "Ad Group,Paused,,,C,G (3),,,,,,\r\n" +
                    "Ad Group Negative Keyword,Active,,,C,G (3),,,n,Phrase,,\r\n" +
                    "Keyword,Paused,,,C,G (3),,,c,Broad,,\r\n"}));
  EXPECT_EQ(result.written, 4u);  // the copies of a negative are not counted again
}

TEST(AdGroupLimitTest, TheDocumentedLimitIsTwentyThousand) {
  std::string list;
  // The <= makes 20,001 keywords, k0 to k20000, which is one more than fits. The limits are left
  // at their defaults, so it is the default that is being tested.
  for (int i = 0; i <= 20'000; ++i) list.append("k").append(std::to_string(i)).append("\r\n");
  ExportResult result;
  const std::string out = Export(list, Named(ExportFormat::GoogleAdsEditor), &result);
  // Looks for the seam alone: k19999 is the last keyword of "G" and k20000 the first of "G (2)".
  // Being one too early or too late would break this text.
  EXPECT_NE(out.find("C,G,k19999,Broad,Paused\r\nC,G (2),k20000,Broad,Paused\r\n"),
            std::string::npos);
  EXPECT_EQ(result.adGroupsFromSplits, 2u);
}

// Each file is a bulk file of its own: headers, then the Ad Group record its
// keywords need, and no more rows or bytes than the limits.
TEST(BulkFileLimitTest, OverTheLimitsWrittenAsSeveralCompleteFiles) {
  constexpr std::string_view kRecord = "Ad Group,Paused,,,C,G,,,,,,\r\n";
  struct LimitCase {
    std::string_view name;
    ExportLimits limits;
    std::vector<std::string> files;
  };
  const std::string header(kMicrosoftHeader);
  // Five rows hold the two header rows, the record and two keywords, so "c" starts a second file.
  // In the bytes case 34 is the length of one keyword row with its line end, so a file exactly at
  // the limit is allowed and a second row would take it over.
  const LimitCase cases[] = {
      {.name = "rows",
       .limits = {.bulkFileRows = 5},
       .files = {header + std::string(kRecord) + "Keyword,Paused,,,C,G,,,a,Broad,,\r\n" +
                     "Keyword,Paused,,,C,G,,,b,Broad,,\r\n",
                 header + std::string(kRecord) + "Keyword,Paused,,,C,G,,,c,Broad,,\r\n"}},
      {.name = "bytes",
       .limits = {.bulkFileBytes = header.size() + kRecord.size() + 34},
       .files = {header + std::string(kRecord) + "Keyword,Paused,,,C,G,,,a,Broad,,\r\n",
                 header + std::string(kRecord) + "Keyword,Paused,,,C,G,,,b,Broad,,\r\n",
                 header + std::string(kRecord) + "Keyword,Paused,,,C,G,,,c,Broad,,\r\n"}},
      {.name = "within them, one file",
       .limits = {},
       .files = {header + std::string(kRecord) + "Keyword,Paused,,,C,G,,,a,Broad,,\r\n" +
                 "Keyword,Paused,,,C,G,,,b,Broad,,\r\nKeyword,Paused,,,C,G,,,c,Broad,,\r\n"}},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options = Named(ExportFormat::MicrosoftAdvertising);
    options.limits = c.limits;
    ExportResult result;
    const std::string out = Export("a\r\nb\r\nc", options, &result);
    std::vector<std::string> files;
    for (std::size_t i = 0; i <= result.fileStarts.size(); ++i) {
      files.emplace_back(FileBytes(out, result, i));
    }
    // Compares the vectors whole, so a wrong number of files fails as well as wrong bytes in one
    // of them.
    EXPECT_EQ(files, c.files);
  }
}

// Google Ads counts a final URL's bytes, Microsoft Advertising its characters;
// the first one over stops the export, naming the URL's ad group.
TEST(FinalUrlLimitTest, OverThePlatformsLimitStopsTheExport) {
  struct UrlCase {
    std::string_view name;
    ExportFormat format;
    std::size_t length;
    std::size_t refusedAt = 0;  // the limit named, 0 for none
  };
  // Each platform is tried at its limit and one above it. The URLs are plain ASCII, so their bytes
  // and characters come to the same number.
  const UrlCase cases[] = {
      {"Google Ads at its limit", ExportFormat::GoogleAdsEditor, 2'047},
      {"Google Ads over it", ExportFormat::GoogleAdsEditor, 2'048, 2'047},
      {"Microsoft Advertising at its limit", ExportFormat::MicrosoftAdvertising, 2'048},
      {"Microsoft Advertising over it", ExportFormat::MicrosoftAdvertising, 2'049, 2'048},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options = Named(c.format);
    // The part before the padding is 20 characters long, so the URL has exactly c.length
    // characters. A change to that prefix has to change the 20 as well.
    options.finalUrl = "https://example.com/" + std::string(c.length - 20, 'a');
    ExportResult result;
    // The negative comes first and carries no URL, so it is written before the check at "a" stops
    // the export. That is why one line still counts as written in the refused cases.
    const std::string out = Export("-n\r\na\r\nb", options, &result);
    if (c.refusedAt == 0) {
      EXPECT_FALSE(result.finalUrlProblem);
      // The line end right after the URL shows that it went out whole, as the last column of its
      // row.
      EXPECT_NE(out.find(options.finalUrl + "\r\n"), std::string::npos);
      EXPECT_EQ(result.written, 3u);
      continue;
    }
    // Ends the test when there is no problem to look at, because the next lines read through it.
    ASSERT_TRUE(result.finalUrlProblem);
    EXPECT_EQ(result.finalUrlProblem->adGroup, "G");
    EXPECT_EQ(result.finalUrlProblem->limit, c.refusedAt);
    EXPECT_EQ(result.finalUrlProblem->url, options.finalUrl);
    EXPECT_EQ(result.written, 1u);  // the negative, which has no URL
  }
  // The message cuts a long URL to its first 60 characters, the 20 of the prefix and 40 of the
  // padding, and adds dots. The limit is written with a comma for the thousands.
  EXPECT_EQ(FinalUrlProblemText(
                {"Hotels Boston", "https://example.com/" + std::string(2'100, 'a'), 2'048, false},
                Platform::MicrosoftAdvertising),
            "final URL 'https://example.com/" + std::string(40, 'a') +
                "...' of ad group 'Hotels Boston' is longer than the 2,048 characters Microsoft "
                "Advertising accepts");
}

// Keeps what a sink is given, file by file, and how it was cut.
class RecordingSink final : public ExportSink {
 public:
  // The bytes are kept even when the answer is a failure. As the count goes up before it is
  // compared, a failAfter of 0 fails the very first write and 1 would fail the second.
  bool Write(std::string_view bytes) override {
    files.back().append(bytes);
    ++writes;
    return writes <= failAfter;
  }
  // Later writes go to the new last entry. It does not fail, so a sink failure in these tests
  // comes from Write alone.
  bool NextFile() override {
    files.emplace_back();
    return true;
  }
  // Begins with one empty string, so that back() has something to append to before NextFile is
  // ever called, and an export that writes a single file leaves exactly one entry.
  std::vector<std::string> files{1};
  std::size_t writes = 0;
  // The largest value means that no write fails unless a test lowers it.
  std::size_t failAfter = std::numeric_limits<std::size_t>::max();
};

// Into a sink, in chunks, the same bytes as into a string, file for file.
// Rows are written in blocks on threads where they depend on nothing but
// their line; negatives, splits that repeat them, bids, empty lines and a
// sink's chunks come out as they do on one thread.
TEST(ExportSinkTest, SameFilesOnAnyNumberOfThreads) {
  std::string list;
  for (int i = 0; i < 40'000; ++i) {
    list.append(i % 997 == 0    ? "-neg "
                : i % 1009 == 0 ? "[]"
                                : "kw ")
        .append(std::to_string(i % 30'000));
    list.append(i % 3 == 0 ? "\r\n" : "\n");
  }
  ExportOptions google = Named(ExportFormat::GoogleAdsEditor);
  // Small enough to split the ad group several times, so that the negatives have to be repeated in
  // parts that different threads may be working on.
  google.limits.keywordsPerAdGroup = 5000;
  google.removeDuplicates = true;
  ExportOptions bids = google;
  // No bid for phrase keywords, while broad and exact have one each.
  bids.maxCpc = {.broad = "0.50", .phrase = "", .exact = "1.20"};
  bids.check = Platform::GoogleAds;
  ExportOptions text{.check = Platform::MicrosoftAdvertising, .removeDuplicates = true};
  // Leaves repeats in, so this list is made negative without the step that looks for them; the one
  // above it goes through that step.
  ExportOptions negatives{.check = Platform::MicrosoftAdvertising, .negative = true};
  for (const ExportOptions& options : {google, bids, text, negatives}) {
    SCOPED_TRACE(FormatEntry(options.format).name);
    std::string byOne;
    std::string rejectedByOne;
    ExportResult one;
    for (const std::size_t threads : {1u, 3u}) {
      SCOPED_TRACE(threads);
      ExportOptions threaded = options;
      threaded.threads = threads;
      std::string rejected;
      RecordingSink sink;
      const ExportResult result = ExportList(list, threaded, sink, &rejected);
      // No option here cuts the output into files. The test must end if it was cut all the same,
      // since the lines below compare files[0] alone.
      ASSERT_EQ(sink.files.size(), 1u);
      if (threads == 1) {
        byOne = sink.files[0];
        rejectedByOne = rejected;
        one = result;
      }
      EXPECT_EQ(sink.files[0], byOne);
      EXPECT_EQ(rejected, rejectedByOne);
      EXPECT_EQ(result.written, one.written);
      EXPECT_EQ(result.dropped, one.dropped);
      EXPECT_EQ(result.broadNegativesAsPhrase, one.broadNegativesAsPhrase);
      EXPECT_EQ(result.adGroups, one.adGroups);
      EXPECT_EQ(result.adGroupsFromSplits, one.adGroupsFromSplits);
    }
  }
}

// The string and the sink get the same list and options, and FileBytes cuts the string where the
// sink was told to begin a new file. A little over 400,000 rows at 150,000 to a file make three
// bulk files; the other two options give one.
TEST(ExportSinkTest, SameBytesInChunksAndFiles) {
  std::string list;
  for (int i = 0; i < 400'000; ++i)
    list.append("keyword ").append(std::to_string(i)).append("\r\n");
  // An exact keyword and a negative close the list without a line end, so the last chunk holds
  // rows of other kinds than the hundreds of thousands before it.
  list.append("[a]\r\n-b");
  ExportOptions microsoft = Named(ExportFormat::MicrosoftAdvertising);
  microsoft.limits.bulkFileRows = 150'000;
  ExportOptions text = {.removeDuplicates = true};
  for (const ExportOptions& options : {Named(ExportFormat::GoogleAdsEditor), microsoft, text}) {
    SCOPED_TRACE(FormatEntry(options.format).name);
    std::string whole;
    const ExportResult inString = ExportList(list, options, whole);
    RecordingSink sink;
    const ExportResult inSink = ExportList(list, options, sink);
    EXPECT_GT(sink.writes, 1u);  // in chunks, not whole
    // Has to stop the test on a difference, as the loop below uses one count to index the files of
    // both.
    ASSERT_EQ(sink.files.size(), inString.fileStarts.size() + 1);
    // In a sink export the number of files comes from the result itself, while for a string it is
    // worked out from fileStarts.
    EXPECT_EQ(inSink.files, sink.files.size());
    for (std::size_t file = 0; file < sink.files.size(); ++file) {
      EXPECT_EQ(sink.files[file], FileBytes(whole, inString, file)) << file;
    }
    EXPECT_EQ(inSink.written, inString.written);
    EXPECT_FALSE(inSink.sinkFailed);
  }
}

TEST(ExportSinkTest, AFailedWriteStopsTheExport) {
  std::string list;
  for (int i = 0; i < 1'000'000; ++i)
    list.append("keyword ").append(std::to_string(i)).append("\r\n");
  // The editor file's rows in blocks, the text's lines by stretches, each on
  // the machine's threads; the failure is known a write later.
  const ExportOptions formats[] = {Named(ExportFormat::GoogleAdsEditor),
                                   {.removeDuplicates = true}};
  for (const ExportOptions& options : formats) {
    SCOPED_TRACE(FormatEntry(options.format).name);
    RecordingSink sink;
    // The first write already reports failure. One call in all is then expected: nothing more may
    // be sent to a sink that has failed, even if other threads have rows ready.
    sink.failAfter = 0;
    const ExportResult result = ExportList(list, options, sink);
    EXPECT_TRUE(result.sinkFailed);
    EXPECT_EQ(sink.writes, 1u);
    // Allows some lines to be counted, since work was under way when the failure came, but not the
    // whole list: the export has to stop and not just run on without writing.
    EXPECT_LT(result.written, 1'000'000u);
  }
}

TEST(NumberedFileNameTest, NumberGoesBeforeTheExtension) {
  // Number 1 keeps the name unchanged, so a single file gets the name asked for. Only a dot inside
  // the last part of the path starts an extension: the one in "a.b/out" belongs to the directory,
  // and the one that begins ".hidden" is part of the name.
  const std::pair<std::pair<std::string_view, std::size_t>, std::string_view> cases[] = {
      {{"dir/keywords.csv", 1}, "dir/keywords.csv"},
      {{"dir/keywords.csv", 2}, "dir/keywords-2.csv"},
      {{"out", 3}, "out-3"},
      {{"a.b/out", 2}, "a.b/out-2"},
      {{".hidden", 2}, ".hidden-2"},
  };
  for (const auto& [input, numbered] : cases) {
    SCOPED_TRACE(input.first);
    EXPECT_EQ(NumberedFileName(input.first, input.second), numbered);
  }
}

// One set of names and the exact message expected for it. The list is the same "a" for all, so the
// names alone decide the outcome.
struct NameCase {
  std::string_view name;
  ExportOptions options;
  std::string problem{};  // empty: accepted
};

TEST(NamesTest, LongNamesAndControlCharactersAreRefusedBeforeWriting) {
  const std::string a128(128, 'a');
  const std::string a256(256, 'a');
  // 256 letters of two bytes each, 512 bytes in all. The name is accepted at a limit of 256, which
  // a count of bytes would refuse, and one more letter is then refused.
  const std::string e256 = [] {
    std::string name;
    for (int i = 0; i < 256; ++i) name += "\xC3\xA9";
    return name;
  }();
  const auto options = [](ExportFormat format, std::string campaign, std::string adGroup) {
    return ExportOptions{.format = format, .campaign = campaign, .adGroup = adGroup};
  };
  constexpr auto kMicrosoft = ExportFormat::MicrosoftAdvertising;
  constexpr auto kGoogle = ExportFormat::GoogleAdsEditor;
  // Tabs and line breaks appear in the message as \t and \n, so it stays on one line, while the
  // two bytes of U+0085 are shown as they are. The limits differ by kind too: 128 for a Microsoft
  // Advertising campaign, 256 for an ad group.
  const NameCase cases[] = {
      {.name = "Microsoft at the limits", .options = options(kMicrosoft, a128, a256)},
      {.name = "Microsoft campaign over",
       .options = options(kMicrosoft, a128 + "b", "G"),
       .problem = "campaign name '" + a128 +
                  "b' is longer than the 128 characters Microsoft Advertising accepts"},
      {.name = "Microsoft ad group over",
       .options = options(kMicrosoft, "C", a256 + "b"),
       .problem = "ad group name '" + a256 +
                  "b' is longer than the 256 characters Microsoft Advertising accepts"},
      {.name = "Google ad group at its limit, in characters not bytes",
       .options = options(kGoogle, "C", e256)},
      {.name = "Google ad group over",
       .options = options(kGoogle, "C", e256 + "e"),
       .problem =
           "ad group name '" + e256 + "e' is longer than the 256 characters Google Ads accepts"},
      {.name = "a tab",
       .options = options(kGoogle, "Hotels\tUS", "G"),
       .problem = "campaign name 'Hotels\\tUS' has a control character, which Google Ads does "
                  "not accept"},
      {.name = "a line break",
       .options = options(kMicrosoft, "C", "Boston\n"),
       .problem = "ad group name 'Boston\\n' has a control character, which Microsoft "
                  "Advertising does not accept"},
      {.name = "a C1 control (U+0085, NEXT LINE)",
       .options = options(kMicrosoft, "C", "a\xC2\x85"),
       .problem = "ad group name 'a\xC2\x85' has a control character, which Microsoft "
                  "Advertising does not accept"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand so that a refused export can be told from one that emptied or added to the
    // string before it found the problem.
    std::string out = "before";
    const ExportResult result = ExportList("a", c.options, out);
    // Read without a test for a missing value, so a case added here must use a format that belongs
    // to a platform.
    const auto platform = *PlatformOf(c.options.format);
    EXPECT_EQ(result.nameProblem ? NameProblemText(*result.nameProblem, platform) : "", c.problem);
    if (!c.problem.empty()) {
      EXPECT_EQ(out, "before");
    }
  }
}

// A name that fits is refused when the split it needs would take it over.
TEST(NamesTest, SplitNamesMustFitToo) {
  // " (9)" adds four characters to the 252 and reaches exactly 256; " (10)" adds five and comes to
  // 257. With one keyword to an ad group nine keywords still fit and the tenth does not.
  ExportOptions options = {.format = ExportFormat::MicrosoftAdvertising,
                           .campaign = "C",
                           .adGroup = std::string(252, 'g')};
  options.limits.keywordsPerAdGroup = 1;
  std::string out;
  EXPECT_FALSE(ExportList("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni", options, out).nameProblem);
  EXPECT_TRUE(
      ExportList("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj", options, out).nameProblem);
}

// Names and keywords that need RFC 4180 quoting, and one that must not get it.
constexpr std::string_view kQuotingList =
    "cheap hotels\r\n\"say \"hi\"\"\r\n[a,b]\r\n\"new york\"\r\n[h\xC3\xB4tel]";

// Quotes in a field are doubled and the field is wrapped, so the campaign Hotels, "Boston" opens
// each row with three quotes at its end. The quotes of a phrase keyword are notation and go away:
// new york is written bare, and just the inner quotes of say "hi" remain to be doubled.
TEST(WritersTest, GoogleAdsEditorFileByteForByte) {
  const ExportOptions options = {.format = ExportFormat::GoogleAdsEditor,
                                 .campaign = "Hotels, \"Boston\"",
                                 .adGroup = "Cheap, rooms"};
  EXPECT_EQ(Export(kQuotingList, options),
            "Campaign,Ad group,Keyword,Criterion Type,Status\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap, rooms\",cheap hotels,Broad,Paused\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap, rooms\",\"say \"\"hi\"\"\",Phrase,Paused\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap, rooms\",\"a,b\",Exact,Paused\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap, rooms\",new york,Phrase,Paused\r\n"
            "\"Hotels, \"\"Boston\"\"\",\"Cheap, rooms\",h\xC3\xB4tel,Exact,Paused\r\n");
}

// Here the campaign needs no quotes and the ad group does, which shows that each field is decided
// by itself. The accented letter goes out as its two UTF-8 bytes without quotes.
TEST(WritersTest, MicrosoftBulkFileByteForByte) {
  const ExportOptions options = {
      .format = ExportFormat::MicrosoftAdvertising, .campaign = "Hotels", .adGroup = "Boston, MA"};
  EXPECT_EQ(Export(kQuotingList, options),
            "\xEF\xBB\xBF"
            "Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
            "Match Type,Bid,Name\r\n"
            "Format Version,,,,,,,,,,,6.0\r\n"
            "Ad Group,Paused,,,Hotels,\"Boston, MA\",,,,,,\r\n"
            "Keyword,Paused,,,Hotels,\"Boston, MA\",,,cheap hotels,Broad,,\r\n"
            "Keyword,Paused,,,Hotels,\"Boston, MA\",,,\"say \"\"hi\"\"\",Phrase,,\r\n"
            "Keyword,Paused,,,Hotels,\"Boston, MA\",,,\"a,b\",Exact,,\r\n"
            "Keyword,Paused,,,Hotels,\"Boston, MA\",,,new york,Phrase,,\r\n"
            "Keyword,Paused,,,Hotels,\"Boston, MA\",,,h\xC3\xB4tel,Exact,,\r\n");
}

// The list comes with "\r\n" and none of it may show in the output, the header line included. Rows
// of a file each end with the line end, while in a plain list it only stands between keywords.
TEST(WritersTest, LineEndIsTheCallersChoice) {
  ExportOptions options = Editor(ExportFormat::GoogleAdsEditor);
  options.lineEnd = "\n";
  EXPECT_EQ(Export("a\r\n[b]", options),
            "Campaign,Ad group,Keyword,Criterion Type,Status\nHotels,Boston,a,Broad,Paused\n"
            "Hotels,Boston,b,Exact,Paused\n");
  EXPECT_EQ(Export("a\r\n[b]", {.removeDuplicates = true, .lineEnd = "\n"}), "a\n[b]");
}

// An empty list has no keyword to write, so the Editor file stops after its header line and the
// plain list has no bytes at all.
TEST(WritersTest, EmptyListGivesTheHeadersAlone) {
  EXPECT_EQ(Export("", {}), "");
  EXPECT_EQ(Export("", Editor(ExportFormat::GoogleAdsEditor)),
            "Campaign,Ad group,Keyword,Criterion Type,Status\r\n");
}

// Only a comma, a quote, "\r" or "\n" brings quotes; blanks at the ends and an empty field do not.
// A lone quote becomes four: two around it and itself doubled.
TEST(WritersTest, CsvFieldQuotedOnlyWhenItMustBe) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain text", "plain text"}, {" spaces kept ", " spaces kept "},
      {"a,b", "\"a,b\""},           {"\"", "\"\"\"\""},
      {"a\"\"b", "\"a\"\"\"\"b\""}, {"cr\rhere", "\"cr\rhere\""},
      {"lf\nhere", "\"lf\nhere\""}, {"", ""},
  };
  for (const auto& [field, written] : cases) {
    // PrintToString shows the control characters of a field as escapes, so the trace of a failing
    // case can be read.
    SCOPED_TRACE(testing::PrintToString(field));
    std::string out;
    AppendCsvField(out, field);
    EXPECT_EQ(out, written);
  }
}

TEST(CheckTest, RejectedKeywordsAreCountedAndListed) {
  const std::string tooLong(81, 'x');
  // Eight lines: one is written and seven are left out. The 81 letters are one over what Google
  // Ads takes, the next line has eleven words, and "Good" and the last "good" repeat the first
  // line.
  const std::string list = "good\r\n\"\"\r\n[" + tooLong + "]\r\n" +
                           "a b c d e f g h i j k\r\n\"50% off\"\r\nGood\r\n\"tab\there!\"\r\ngood";
  ExportOptions options = Editor(ExportFormat::GoogleAdsEditor);
  options.check = Platform::GoogleAds;
  options.removeDuplicates = true;
  ExportResult result;
  std::string rejected;
  EXPECT_EQ(
      Export(list, options, &result, &rejected),
      "Campaign,Ad group,Keyword,Criterion Type,Status\r\nHotels,Boston,good,Broad,Paused\r\n");
  EXPECT_EQ(result.written, 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::Empty), 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::TooLong), 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::TooManyWords), 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::CharacterNotAccepted), 2u);
  EXPECT_EQ(result.DroppedCount(DropReason::Duplicate), 2u);
  EXPECT_EQ(result.DroppedTotal(), 7u);
  // The lines come in list order with the keyword's text and not its notation. The tab inside "tab
  // here!" is written as a blank, since a real one would be taken for the next column.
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

// With nothing chosen a caller keeps the list as built; ExportList itself
// would still leave out the empty line.
TEST(CheckTest, NothingChosenLeavesOutOnlyEmptyKeywords) {
  constexpr std::string_view kList =
      "a\r\n\r\na\r\n\"b\"\r\n["
      "c]";
  ExportResult result;
  // Tells a caller that the default options call for no export step, so it can use the list as it
  // stands.
  EXPECT_FALSE(ChangesTheList({}));
  // The second "a" stays, because repeats are removed only on request. Five lines give four
  // written and one dropped, the empty one.
  EXPECT_EQ(Export(kList, {}, &result), "a\r\na\r\n\"b\"\r\n[c]");
  EXPECT_EQ(result.written, 4u);
  EXPECT_EQ(result.DroppedTotal(), 1u);
  EXPECT_EQ(result.DroppedCount(DropReason::Empty), 1u);
}

// An export that might not fit its budget stops before writing a byte; one
// that fits, or has no budget, is the same as ever.
TEST(MemoryBudgetTest, CheckedBeforeAnythingIsWritten) {
  const std::string list = "hotel\r\n\"motel\"\r\n[inn]";
  ExportOptions options = Editor(ExportFormat::GoogleAdsEditor);
  // Taken before a budget is set, as the output to compare with and as the measure for a budget
  // that is sure to be too small.
  const std::string unlimited = Export(list, options);

  options.memoryBudget = 1 << 20;
  EXPECT_EQ(Export(list, options), unlimited);

  // Half of what the export needs cannot be enough. The refusal is std::bad_alloc, as for memory
  // that has really run out, and the text already in the string has to survive it.
  options.memoryBudget = unlimited.size() / 2;
  std::string out = "before";
  EXPECT_THROW(ExportList(list, options, out), std::bad_alloc);
  EXPECT_EQ(out, "before");
}

// The budget is checked against a bound of the output: an output as big as
// the whole budget never fits, whatever the rows carry beside the keywords
// (a long final URL on every keyword, a split ad group's negatives in each
// of its parts).
TEST(MemoryBudgetTest, TheBoundCoversEveryByteARowCanGain) {
  // Forty keywords at four to an ad group give ten parts. The negatives come after them in the
  // list, so each of the forty has to go into all ten parts, 400 rows from 40 lines, which a bound
  // taken from the list's size alone would miss.
  std::string keywords;
  for (int i = 0; i < 40; ++i) keywords += "k" + std::to_string(i) + "\r\n";
  std::string negatives;
  for (int i = 0; i < 40; ++i) negatives += "-\"n" + std::to_string(i) + "\"\r\n";
  const std::string longUrl = "https://example.com/" + std::string(1500, 'a') + "?m={match}";
  // The last member holds just what is special to the case; the format, the names and the limit
  // are set in the loop on a copy of it.
  struct Case {
    std::string_view name;
    ExportFormat format;
    std::string list;
    ExportOptions extra;
  };
  const Case cases[] = {
      {"Google final URL", ExportFormat::GoogleAdsEditor, keywords, {.finalUrl = longUrl}},
      {"Microsoft final URL", ExportFormat::MicrosoftAdvertising, keywords, {.finalUrl = longUrl}},
      {"Google split negatives", ExportFormat::GoogleAdsEditor, keywords + negatives, {}},
      {"Microsoft split negatives", ExportFormat::MicrosoftAdvertising, keywords + negatives, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options = c.extra;
    options.format = c.format;
    options.campaign = "Hotels";
    options.adGroup = "Boston";
    options.limits.keywordsPerAdGroup = 4;
    const std::string unlimited = Export(c.list, options);
    // The real size is used as the budget, so a bound that left out any of the URL or the repeated
    // negatives could come out below it and let the export begin. It has to throw instead.
    options.memoryBudget = unlimited.size();
    std::string out;
    EXPECT_THROW(ExportList(c.list, options, out), std::bad_alloc);
    EXPECT_EQ(out, "");
    // Keeps the bound from being too generous: with eight times the real size the export must run,
    // and give the same bytes as without a budget.
    options.memoryBudget = unlimited.size() * 8;
    EXPECT_EQ(Export(c.list, options), unlimited);
  }
}

// A keyword left out goes to the rejected lines instead of the output, so
// the two together need little more than either: a list that is all
// rejected fits in half as much again as it really takes.
TEST(MemoryBudgetTest, RejectedLinesAreCountedOnceBesideTheOutput) {
  std::string list;
  for (int i = 0; i < 1000; ++i) {
    // Line ends go between the lines, so the list does not finish with an empty one that would be
    // dropped for another reason.
    if (i != 0) list += "\r\n";
    // Seventeen words with the number, well over the ten Google Ads takes, so all thousand lines
    // are refused whatever their length.
    list += "cheap hotel rooms near the old harbour with a view of the sea and free parking " +
            std::to_string(i);
  }
  ExportOptions options{.check = Platform::GoogleAds};
  std::string rejected;
  const std::string out = Export(list, options, nullptr, &rejected);
  // The rest rests on this: with nothing in the output, the size measured below is that of the
  // rejected lines alone.
  ASSERT_EQ(out, "");
  const std::size_t used = out.size() + rejected.size();

  // Half as much again leaves room for a loose bound, but not for one that charges the full text
  // of each line both to the output and to the rejected lines.
  options.memoryBudget = used * 3 / 2;
  // Emptied so that the size compared below is that of the second run alone.
  rejected.clear();
  EXPECT_EQ(Export(list, options, nullptr, &rejected), out);
  EXPECT_EQ(rejected.size() + out.size(), used);
}

}  // namespace
}  // namespace tamberlo::platforms
