#include "platforms/writers.h"

namespace tamberlo::platforms {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool NeedsCsvQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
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

void AppendGoogleAdsEditorHeader(std::string& out, std::string_view lineEnd) {
  out.append("Campaign,Ad group,Keyword,Criterion Type").append(lineEnd);
}

void AppendGoogleAdsEditorRow(std::string& out, AdGroupNames names, Keyword keyword, bool negative,
                              std::string_view lineEnd) {
  AppendCsvField(out, names.campaign);
  out.push_back(',');
  AppendCsvField(out, names.adGroup);
  out.push_back(',');
  AppendCsvField(out, keyword.text);
  out.push_back(',');
  out.append(GoogleCriterionType(keyword.matchType, negative)).append(lineEnd);
}

void AppendMicrosoftBulkHeader(std::string& out, std::string_view lineEnd) {
  out.append(kByteOrderMark)
      .append(
          "Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
          "Match Type,Bid,Name")
      .append(lineEnd)
      .append("Format Version,,,,,,,,,,,6.0")
      .append(lineEnd);
}

void AppendMicrosoftBulkRow(std::string& out, AdGroupNames names, Keyword keyword, bool negative,
                            std::string_view lineEnd) {
  out.append(negative ? "Ad Group Negative Keyword" : "Keyword").append(",Active,,,");
  AppendCsvField(out, names.campaign);
  out.push_back(',');
  AppendCsvField(out, names.adGroup);
  out.append(",,,");
  AppendCsvField(out, keyword.text);
  out.push_back(',');
  out.append(MatchTypeName(keyword.matchType)).append(",,").append(lineEnd);
}

}  // namespace tamberlo::platforms
