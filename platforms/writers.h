#pragma once

// The three forms a list leaves in: the list's own lines, a Google Ads Editor
// import file and a Microsoft Advertising bulk file. Each appends to one
// growing string; `lineEnd` ends every CSV record and separates list lines.

#include <string>
#include <string_view>

#include "platforms/keyword_line.h"

namespace tamberlo::platforms {

// Where a keyword goes in an editor file.
struct AdGroupNames {
  std::string_view campaign;
  std::string_view adGroup;
};

// A list line: "kw", "\"kw\"" or "[kw]", after a "-" for a negative. No line
// end; the caller separates lines.
//   {"a b", Exact}, negative  ->  "-[a b]"
void AppendListLine(std::string& out, Keyword keyword, bool negative);

// One CSV field, in double quotes (inner ones doubled) when it holds a comma,
// a quote, CR or LF, as RFC 4180 has it.
//   "a,b"  ->  "\"a,b\""       "say \"hi\""  ->  "\"say \"\"hi\"\"\""
void AppendCsvField(std::string& out, std::string_view field);

// The campaign and ad group as the two CSV fields every row of a file
// repeats, made once per ad group.
//   {"Hotels", "Boston, MA"}  ->  "Hotels,\"Boston, MA\""
std::string CsvNameFields(AdGroupNames names);

// The optional columns of an editor file. Google Ads Editor: "Max CPC",
// "Final URL", "Labels" after Status; Microsoft Advertising: the bid goes in
// its Bid column, then "Final Url" and "Label" (a Label record's name; labels
// are records of their own there) come last.
struct ExtraColumns {
  bool maxCpc = false;
  bool finalUrl = false;
  bool labels = false;
};

// How every record of a file ends: its optional columns, then the line end.
struct RecordEnd {
  std::string_view lineEnd = "\r\n";
  ExtraColumns columns{};
};

// One keyword's optional fields; a negative has none.
struct RowExtras {
  std::string_view maxCpc{};
  std::string_view finalUrl{};
  std::string_view labels{};
  // Microsoft Advertising: the keyword's Id, a negative reference key that
  // its Keyword Label records name.
  std::string_view id{};
};

// What the file makes of what it creates: paused, so that nothing spends
// money before the advertiser has looked at it, or enabled.
enum class CreatedStatus { Paused, Enabled };

// Google Ads Editor: UTF-8 without a byte order mark. A keyword gets the
// status; a negative has none (Google Ads negatives cannot be paused), so its
// Status field stays empty, which the Editor reads as "no change".
//   Campaign,Ad group,Keyword,Criterion Type,Status
//   Hotels,Boston,cheap hotels,Phrase,Paused
//   Hotels,Boston,free,Negative Broad,
// A campaign negative has the campaign alone (`campaignField`, one CSV field)
// and no ad group:
//   Hotels,,jobs,Campaign Negative Broad,
void AppendGoogleAdsEditorHeader(std::string& out, const RecordEnd& end);
void AppendGoogleAdsEditorRow(std::string& out, std::string_view nameFields, Keyword keyword,
                              bool negative, CreatedStatus status, const RowExtras& extras,
                              const RecordEnd& end);
void AppendGoogleCampaignNegativeRow(std::string& out, std::string_view campaignField,
                                     Keyword keyword, const RecordEnd& end);

// Microsoft Advertising bulk file: a byte order mark (the platform needs it to
// read UTF-8), the header, the Format Version record, then for each ad group
// its Ad Group record before the keywords in it. Ad groups and keywords are
// Paused or Active; a negative keyword record takes only Active (or Deleted).
//   Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,Match Type,Bid,Name
//   Format Version,,,,,,,,,,,6.0
//   Ad Group,Paused,,,Hotels,Boston,,,,,,
//   Keyword,Paused,,,Hotels,Boston,,,cheap hotels,Phrase,,
//   Ad Group Negative Keyword,Active,,,Hotels,Boston,,,free,Phrase,,
void AppendMicrosoftBulkHeader(std::string& out, const RecordEnd& end);
void AppendMicrosoftAdGroupRecord(std::string& out, std::string_view nameFields,
                                  CreatedStatus status, const RecordEnd& end);
void AppendMicrosoftBulkRow(std::string& out, std::string_view nameFields, Keyword keyword,
                            bool negative, CreatedStatus status, const RowExtras& extras,
                            const RecordEnd& end);
// Labels made and applied in the same file (Microsoft Advertising's "Label
// Record" and "Keyword Label Record", bulk-service/label and keyword-label):
// a Label record whose Id is a negative reference key, and for a keyword
// whose Id is one too, a Keyword Label record with the label's Id and, as
// Parent Id, the keyword's.
//   Label,,-6,,,,,,,,,,typo
//   Keyword,Paused,-7,,Hotels,Boston,,,hotel,Broad,,,
//   Keyword Label,,-6,-7,,,,,,,,,
void AppendMicrosoftLabelRecord(std::string& out, std::string_view id, std::string_view name,
                                const RecordEnd& end);
void AppendMicrosoftKeywordLabelRecord(std::string& out, std::string_view labelId,
                                       std::string_view keywordId, const RecordEnd& end);
// A negative of the whole campaign, phrase or exact:
//   Campaign Negative Keyword,Active,,,Hotels,,,,jobs,Phrase,,
void AppendMicrosoftCampaignNegativeRecord(std::string& out, std::string_view campaignField,
                                           Keyword keyword, const RecordEnd& end);

}  // namespace tamberlo::platforms
