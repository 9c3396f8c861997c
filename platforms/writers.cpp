#include "platforms/writers.h"

#include <algorithm>

namespace tamberlo::platforms {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool NeedsCsvQuotes(std::string_view field) {
  return std::any_of(field.begin(), field.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

std::string_view GoogleCriterionType(MatchType type, bool negative) {
  switch (type) {
    case MatchType::Phrase:
      return negative ? "Negative Phrase" : "Phrase";
    case MatchType::Exact:
      return negative ? "Negative Exact" : "Exact";
    case MatchType::Broad:
      break;
  }
  return negative ? "Negative Broad" : "Broad";
}

std::string_view GoogleStatus(CreatedStatus status) {
  return status == CreatedStatus::Paused ? "Paused" : "Enabled";
}

std::string_view MicrosoftStatus(CreatedStatus status) {
  return status == CreatedStatus::Paused ? "Paused" : "Active";
}

}  // namespace

void AppendListLine(std::string& out, Keyword keyword, bool negative) {
  if (negative) out.push_back('-');
  switch (keyword.matchType) {
    case MatchType::Phrase:
      out.append("\"").append(keyword.text).append("\"");
      return;
    case MatchType::Exact:
      out.append("[").append(keyword.text).append("]");
      return;
    case MatchType::Broad:
      out.append(keyword.text);
      return;
  }
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (!NeedsCsvQuotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (std::size_t quote = field.find('"'); quote != std::string_view::npos;
       quote = field.find('"')) {
    out.append(field.substr(0, quote + 1)).push_back('"');
    field.remove_prefix(quote + 1);
  }
  out.append(field).push_back('"');
}

std::string CsvNameFields(AdGroupNames names) {
  std::string fields;
  AppendCsvField(fields, names.campaign);
  fields.push_back(',');
  AppendCsvField(fields, names.adGroup);
  return fields;
}

void AppendGoogleAdsEditorHeader(std::string& out, const RecordEnd& end) {
  out.append("Campaign,Ad group,Keyword,Criterion Type,Status");
  if (end.columns.maxCpc) out.append(",Max CPC");
  if (end.columns.finalUrl) out.append(",Final URL");
  if (end.columns.labels) out.append(",Labels");
  out.append(end.lineEnd);
}

// Google Ads Editor's optional columns, in the header's order, and the line end.
void AppendGoogleEnd(std::string& out, const RecordEnd& end, const RowExtras& extras) {
  for (const auto& [wanted, field] : {std::pair{end.columns.maxCpc, extras.maxCpc},
                                      std::pair{end.columns.finalUrl, extras.finalUrl},
                                      std::pair{end.columns.labels, extras.labels}}) {
    if (!wanted) continue;
    out.push_back(',');
    AppendCsvField(out, field);
  }
  out.append(end.lineEnd);
}

void AppendGoogleAdsEditorRow(std::string& out, std::string_view nameFields, Keyword keyword,
                              bool negative, CreatedStatus status, const RowExtras& extras,
                              const RecordEnd& end) {
  out.append(nameFields).push_back(',');
  AppendCsvField(out, keyword.text);
  out.push_back(',');
  out.append(GoogleCriterionType(keyword.matchType, negative)).push_back(',');
  if (!negative) out.append(GoogleStatus(status));
  AppendGoogleEnd(out, end, negative ? RowExtras{} : extras);
}

void AppendGoogleCampaignNegativeRow(std::string& out, std::string_view campaignField,
                                     Keyword keyword, const RecordEnd& end) {
  out.append(campaignField).append(",,");
  AppendCsvField(out, keyword.text);
  out.append(",Campaign ").append(GoogleCriterionType(keyword.matchType, true)).append(",");
  AppendGoogleEnd(out, end, {});
}

// Microsoft Advertising's optional columns, Final Url and Label, last; the
// line end.
void AppendMicrosoftEnd(std::string& out, const RecordEnd& end, std::string_view finalUrl,
                        std::string_view label = {}) {
  if (end.columns.finalUrl) {
    out.push_back(',');
    AppendCsvField(out, finalUrl);
  }
  if (end.columns.labels) {
    out.push_back(',');
    AppendCsvField(out, label);
  }
  out.append(end.lineEnd);
}

void AppendMicrosoftBulkHeader(std::string& out, const RecordEnd& end) {
  out.append(kByteOrderMark)
      .append(
          "Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
          "Match Type,Bid,Name");
  if (end.columns.finalUrl) out.append(",Final Url");
  if (end.columns.labels) out.append(",Label");
  out.append(end.lineEnd).append("Format Version,,,,,,,,,,,6.0");
  AppendMicrosoftEnd(out, end, {});
}

void AppendMicrosoftAdGroupRecord(std::string& out, std::string_view nameFields,
                                  CreatedStatus status, const RecordEnd& end) {
  out.append("Ad Group,").append(MicrosoftStatus(status)).append(",,,");
  out.append(nameFields).append(",,,,,,");
  AppendMicrosoftEnd(out, end, {});
}

void AppendMicrosoftBulkRow(std::string& out, std::string_view nameFields, Keyword keyword,
                            bool negative, CreatedStatus status, const RowExtras& extras,
                            const RecordEnd& end) {
  if (negative) {
    out.append("Ad Group Negative Keyword,Active,,,");
  } else {
    out.append("Keyword,").append(MicrosoftStatus(status)).append(",");
    out.append(extras.id).append(",,");
  }
  out.append(nameFields).append(",,,");
  AppendCsvField(out, keyword.text);
  out.push_back(',');
  out.append(MatchTypeName(keyword.matchType)).push_back(',');
  if (!negative) out.append(extras.maxCpc);
  out.push_back(',');
  AppendMicrosoftEnd(out, end, negative ? std::string_view() : extras.finalUrl);
}

void AppendMicrosoftLabelRecord(std::string& out, std::string_view id, std::string_view name,
                                const RecordEnd& end) {
  out.append("Label,,").append(id).append(",,,,,,,,,");
  AppendMicrosoftEnd(out, end, {}, name);
}

void AppendMicrosoftKeywordLabelRecord(std::string& out, std::string_view labelId,
                                       std::string_view keywordId, const RecordEnd& end) {
  out.append("Keyword Label,,").append(labelId).append(",").append(keywordId);
  out.append(",,,,,,,,");
  AppendMicrosoftEnd(out, end, {});
}

void AppendMicrosoftCampaignNegativeRecord(std::string& out, std::string_view campaignField,
                                           Keyword keyword, const RecordEnd& end) {
  out.append("Campaign Negative Keyword,Active,,,").append(campaignField).append(",,,,");
  AppendCsvField(out, keyword.text);
  out.push_back(',');
  out.append(MatchTypeName(keyword.matchType)).append(",,");
  AppendMicrosoftEnd(out, end, {});
}

}  // namespace tamberlo::platforms
