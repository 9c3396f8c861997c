#pragma once

// A finished list made ready for an ad platform: keywords it would reject and
// repeats removed, negatives in the form the platform takes, ad groups kept
// within the platform's limits, written as a list or an editor file.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platforms/ad_groups.h"
#include "platforms/campaign_limits.h"
#include "platforms/export_formats.h"
#include "platforms/keyword_extras.h"
#include "platforms/keyword_line.h"
#include "platforms/keyword_rules.h"
#include "platforms/writers.h"

namespace tamberlo::platforms {

// The platforms' limits an export keeps to; the defaults are the documented
// figures (platforms/campaign_limits.h), tests lower them.
struct ExportLimits {
  std::size_t keywordsPerAdGroup = kKeywordsPerAdGroup;
  std::size_t bulkFileRows = kBulkFileRows;
  std::size_t bulkFileBytes = kBulkFileBytes;
  // Microsoft Advertising only.
  std::size_t negativesPerAdGroupOrCampaign = kMicrosoftNegativesPerAdGroupOrCampaign;
};

struct ExportOptions {
  ExportFormat format = ExportFormat::KeywordList;
  std::string campaign{};  // the editor formats need both names
  // The ad group's name, or with a grouping its template ({keyword}, {word},
  // {match}; platforms/ad_groups.h).
  std::string adGroup{};
  AdGroupGrouping groupBy{};
  ListOrigins origins{};  // what a grouping reads; one per line of the list
  // Remove the keywords this platform rejects.
  std::optional<Platform> check{};
  bool removeDuplicates = false;
  // Repeats are looked for within each ad group, or with this across the
  // whole campaign, where the first ad group to have a keyword keeps it.
  bool dedupeAcrossCampaign = false;
  bool negative = false;  // every keyword as a negative of its match type
  CreatedStatus status = CreatedStatus::Paused;
  // Negatives of the whole campaign, one a line in the list's notation (a
  // leading "-" may be there or not); editor formats only.
  std::string_view campaignNegatives{};
  // Per keyword, editor formats only: a bid by match type, a final URL from
  // a template (keyword_extras.h), and labels from each line's origin
  // (Google Ads Editor's Labels column; Microsoft Advertising's Label and
  // Keyword Label records). The template's {keyword} and {word}, and the
  // labels, read `origins`.
  MaxCpc maxCpc{};
  std::string finalUrl{};
  bool labels = false;
  std::string_view lineEnd = "\r\n";
  // Bytes the export may take beside the list, 0 for no limit. An export that
  // might not fit throws std::bad_alloc before anything is written, as the
  // engine refuses a list: an overcommitting system would kill us later.
  std::size_t memoryBudget = 0;
  ExportLimits limits{};
  // Threads that check and look for repeats; 0: as many as the machine and
  // the list's length make worth it. The output is the same with any.
  std::size_t threads = 0;
};

// False when the options ask nothing of the keywords: a keyword list with no
// check, no duplicates removed and no negatives. A caller may then keep the
// list exactly as it was built (ExportList would leave out empty keywords).
bool ChangesTheList(const ExportOptions& options);

// Why a keyword was left out, in the order the reasons are tried.
enum class DropReason {
  Empty,
  TooLong,
  TooManyWords,
  CharacterNotAccepted,
  CharacterMayNotBeAccepted,  // outside the only characters the platform lists
  BroadMatchModifier,         // "+word", retired by Google Ads
  Duplicate,
};
inline constexpr std::size_t kDropReasonCount = 7;

// A short lower-case phrase: "too long", "duplicate", ...
std::string_view DropReasonText(DropReason reason);

struct ExportResult {
  std::size_t written = 0;
  std::size_t campaignNegativesWritten = 0;
  std::array<std::size_t, kDropReasonCount> dropped{};  // by DropReason
  // Microsoft Advertising takes no broad negatives; they are written as phrase.
  std::size_t broadNegativesAsPhrase = 0;
  // Ad groups over the keyword limit, and how many ad groups they became.
  std::size_t adGroupsSplit = 0;
  std::size_t adGroupsFromSplits = 0;
  std::string splitAdGroup;  // the name of the first one split
  std::size_t adGroups = 0;  // in the file, splits counted
  // Where in the output each file after the first begins, for a bulk file
  // over the platform's limits: the output is then several complete files.
  std::vector<std::size_t> fileStarts;
  // A name the platform would refuse; nothing is written then.
  std::optional<NameProblem> nameProblem;
  // The first filled final URL over the platform's limit: the export stopped
  // there, and what it wrote must not be used.
  std::optional<FinalUrlProblem> finalUrlProblem;
  // Microsoft Advertising labels are made and applied within one upload, so
  // a bulk file with them cannot go out as numbered files: the export
  // stopped where the second would begin, and what it wrote must not be used.
  bool labelsOverOneFile = false;
  // More negatives in an ad group or the campaign than the platform takes:
  // the export stopped at the first one over, and what it wrote must not be used.
  std::optional<NegativesProblem> negativesProblem;
  // Into a sink: how many files it was given, and whether one of its writes
  // failed (the export stopped there; the sink knows why).
  std::size_t files = 1;
  bool sinkFailed = false;

  std::size_t DroppedCount(DropReason reason) const {
    return dropped[static_cast<std::size_t>(reason)];
  }
  std::size_t DroppedTotal() const;
};

// Writes `list` (lines in the list's own notation, a leading "-" for a
// negative) into `out` in the chosen format. Empty keywords are never
// written. For Microsoft Advertising (its bulk file, or a keyword list
// checked against it) a broad negative becomes a phrase negative. An ad group
// is split in list order at the keyword limit into "Name", "Name (2)", ...
// Campaign negatives come first, right after the headers (empty ones are
// skipped; with a check, one it refuses is left out as a keyword is). With `rejected`, every
// keyword left out gets a line "text TAB match type TAB reason" there, after a header line,
// LF-terminated.
//   "a\r\nA\r\n[a]", removeDuplicates  ->  out "a\r\n[a]", written 2, 1 duplicate
//   "a\r\n-\"b\"", GoogleAdsEditor, campaign "C", ad group "G"
//       ->  "Campaign,Ad group,Keyword,Criterion Type,Status\r\n"
//           "C,G,a,Broad,Paused\r\nC,G,b,Negative Phrase,\r\n"
ExportResult ExportList(std::string_view list, const ExportOptions& options, std::string& out,
                        std::string* rejected = nullptr);

// Where an export's bytes go as they are made, a few megabytes at a time,
// so that the whole output is never held: a file being written, say.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // The next bytes of the current file; false stops the export.
  virtual bool Write(std::string_view bytes) = 0;
  // The current file is complete (a bulk file over the platform's limits);
  // what follows is the next file's. False stops the export.
  virtual bool NextFile() = 0;
  // About `bytes` of the current file are on their way: a sink may set
  // room aside for them ahead of the writes. A hint; nothing fails here.
  virtual void Reserve(std::size_t bytes) { static_cast<void>(bytes); }
};

// ExportList into `sink` instead of a string: the same bytes, in chunks, each
// file of a split bulk file after a NextFile (fileStarts stays empty). The
// memory budget then counts only the working memory and a chunk.
ExportResult ExportList(std::string_view list, const ExportOptions& options, ExportSink& sink,
                        std::string* rejected = nullptr);

// Why labels stopped an export (ExportResult::labelsOverOneFile).
inline constexpr std::string_view kLabelsOverOneFileText =
    "labels for Microsoft Advertising are made and applied in one upload, and this bulk file "
    "is over its 4,000,000 rows or 100 MB: leave out the labels or export fewer keywords";

// The name of file `number` (from 1) of an output split into several files:
// the first keeps the name, the others are numbered before the extension.
//   ("dir/keywords.csv", 1)  ->  "dir/keywords.csv"
//   ("dir/keywords.csv", 2)  ->  "dir/keywords-2.csv"      ("out", 3)  ->  "out-3"
std::string NumberedFileName(std::string_view name, std::size_t number);

// The bytes of file `index` (from 0) of an export's output.
std::string_view FileBytes(std::string_view output, const ExportResult& result, std::size_t index);

}  // namespace tamberlo::platforms
