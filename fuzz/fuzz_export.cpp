// The export (ExportList: the checks, the duplicate filter, the writers, ad
// groups split at the keyword limit, bulk files split at their limits) against
// a model written here from what the formats promise:
// - every file parses back, through the RFC 4180 reader below (written apart
//   from the writers), to exactly the keywords kept, in list order, each with
//   its match type, negative or not, ad group and status, and an ad group's
//   negatives in every part of it when it is split;
// - the keywords kept and those left out are the list's keywords, in order,
//   and the rejected file gives each one left out with its reason: empty,
//   what CheckKeyword refuses on the checked platform, or a repeat of a kept
//   keyword with the same duplicate key as written (a Microsoft broad
//   negative as phrase); a campaign negative the check refuses is left out
//   first. So nothing a check refuses is kept,
//   and no two kept keywords share a duplicate key;
// - a Microsoft Advertising file, and each file of a split one, starts with
//   its byte order mark, header and Format Version record, and keeps to the
//   row limit; its keywords follow their ad group's record in the same file;
// - names the platform refuses stop the export before anything is written.
// CheckKeyword and DuplicateKey are the platforms' rules themselves: the model
// asks them what a platform refuses and which texts it counts as the same.
//
// Input fields, separated by 0x1F: the options (bytes, see DecodeOptions),
// the campaign name, the ad group name, the list, then the campaign's
// negatives. A new export option takes the next option byte in DecodeOptions
// and its part of the model. Not yet here: ad groups made by grouping, and
// what reads the list's origins (final URLs, labels).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platforms/campaign_limits.h"
#include "platforms/duplicate_key.h"
#include "platforms/export.h"
#include "platforms/keyword_extras.h"
#include "platforms/keyword_rules.h"

namespace {

using tamberlo::platforms::CreatedStatus;
using tamberlo::platforms::DropReason;
using tamberlo::platforms::ExportFormat;
using tamberlo::platforms::ExportOptions;
using tamberlo::platforms::ExportResult;
using tamberlo::platforms::KeywordProblem;
using tamberlo::platforms::MatchType;
using tamberlo::platforms::MaxCpc;
using tamberlo::platforms::Platform;

constexpr std::size_t kMaxInput = 4096;

// ---------------------------------------------------------------------------
// The options

struct Run {
  ExportOptions options;
  bool withRejected = false;
};

std::uint8_t OptionByte(std::string_view bytes, std::size_t i) {
  return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

// Byte 0: format and check. Byte 1: flags. Bytes 2-4: the limits lowered far
// enough for a short list to reach them (0 keeps the documented figure).
// Byte 5: the bids.
Run DecodeOptions(const std::vector<std::string_view>& fields) {
  const std::string_view bytes = tamberlo::fuzzing::FieldOr(fields, 0);
  Run run;
  ExportOptions& options = run.options;
  const std::uint8_t choice = OptionByte(bytes, 0);
  options.format = static_cast<ExportFormat>(choice % 3);
  switch (choice / 3 % 3) {
    case 1:
      options.check = Platform::GoogleAds;
      break;
    case 2:
      options.check = Platform::MicrosoftAdvertising;
      break;
    default:
      break;
  }
  const std::uint8_t flags = OptionByte(bytes, 1);
  options.removeDuplicates = (flags & 1) != 0;
  options.negative = (flags & 2) != 0;
  options.lineEnd = (flags & 4) != 0 ? "\n" : "\r\n";
  run.withRejected = (flags & 8) != 0;
  options.status = (flags & 16) != 0 ? CreatedStatus::Enabled : CreatedStatus::Paused;
  if (const std::uint8_t b = OptionByte(bytes, 2); b != 0) {
    options.limits.keywordsPerAdGroup = 1 + b % 8;
  }
  // Room for the headers, an Ad Group record and a keyword.
  if (const std::uint8_t b = OptionByte(bytes, 3); b != 0) options.limits.bulkFileRows = 4 + b % 12;
  if (const std::uint8_t b = OptionByte(bytes, 4); b != 0) {
    options.limits.bulkFileBytes = 1024 + std::size_t{b} * 16;
  }
  switch (OptionByte(bytes, 5) % 4) {
    case 1:
      options.maxCpc = {.broad = "1.20", .phrase = "1.20", .exact = "1.20"};
      break;
    case 2:
      options.maxCpc = {.broad = "0.5", .phrase = "0.80", .exact = "1.25"};
      break;
    case 3:
      options.maxCpc = {.exact = "2"};
      break;
    default:
      break;
  }
  options.campaignNegatives = tamberlo::fuzzing::FieldOr(fields, 4);
  options.campaign = std::string(tamberlo::fuzzing::FieldOr(fields, 1, "Hotels"));
  options.adGroup = std::string(tamberlo::fuzzing::FieldOr(fields, 2, "Boston"));
  return run;
}

std::optional<Platform> FilePlatform(ExportFormat format) {
  switch (format) {
    case ExportFormat::GoogleAdsEditor:
      return Platform::GoogleAds;
    case ExportFormat::MicrosoftAdvertising:
      return Platform::MicrosoftAdvertising;
    case ExportFormat::KeywordList:
      break;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The list, read the way its notation is documented

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Lines end in LF or CR LF; a line end at the very end starts no new line.
std::vector<std::string_view> ListLines(std::string_view list) {
  std::vector<std::string_view> lines;
  while (!list.empty()) {
    const std::size_t lf = list.find('\n');
    std::string_view line = list.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    list.remove_prefix(lf + 1);
  }
  return lines;
}

struct Keyword {
  std::string text;
  MatchType matchType = MatchType::Broad;
  bool negative = false;
  bool operator==(const Keyword&) const = default;
};

// "-" first makes a negative; then "..." is Phrase and [...] Exact (blanks
// inside the notation do not count), anything else Broad as it stands.
Keyword ReadListLine(std::string_view line) {
  Keyword keyword;
  std::string_view rest = Trimmed(line);
  if (rest.starts_with('-')) {
    keyword.negative = true;
    rest = Trimmed(rest.substr(1));
  }
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
    keyword.matchType = MatchType::Phrase;
    rest = Trimmed(rest.substr(1, rest.size() - 2));
  } else if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') {
    keyword.matchType = MatchType::Exact;
    rest = Trimmed(rest.substr(1, rest.size() - 2));
  }
  keyword.text = rest;
  return keyword;
}

// ---------------------------------------------------------------------------
// The model: which keywords are kept, in which ad group, and why others go

struct Kept {
  Keyword keyword;  // as written: a Microsoft broad negative is phrase
  std::size_t adGroupPart = 1;
};

struct LeftOut {
  Keyword keyword;  // as the list has it
  DropReason reason = DropReason::Empty;
};

struct Model {
  std::vector<Keyword> campaignNegatives;  // as written, before the keywords
  std::vector<Kept> kept;
  // The rows after the campaign's negatives: the keywords kept, and an ad
  // group's negatives once more in each other part of a split ad group.
  std::vector<Kept> rows;
  std::vector<LeftOut> leftOut;
  std::size_t broadNegativesAsPhrase = 0;
  std::size_t adGroupParts = 1;
};

// Each problem a check finds and the reason it is reported under. A problem
// CheckKeyword learns to find needs its row here.
constexpr std::pair<KeywordProblem, DropReason> kProblemReasons[] = {
    {KeywordProblem::Empty, DropReason::Empty},
    {KeywordProblem::TooLong, DropReason::TooLong},
    {KeywordProblem::TooManyWords, DropReason::TooManyWords},
    {KeywordProblem::CharacterNotAccepted, DropReason::CharacterNotAccepted},
    {KeywordProblem::CharacterMayNotBeAccepted, DropReason::CharacterMayNotBeAccepted},
    {KeywordProblem::BroadMatchModifier, DropReason::BroadMatchModifier},
};

std::optional<DropReason> CheckRefuses(const Keyword& keyword, Platform platform) {
  const KeywordProblem problem = tamberlo::platforms::CheckKeyword(keyword.text, platform);
  if (problem == KeywordProblem::None) return std::nullopt;
  for (const auto& [known, reason] : kProblemReasons) {
    if (known == problem) return reason;
  }
  const bool problemHasItsRow = false;
  TAMBERLO_FUZZ_CHECK(problemHasItsRow);  // a new KeywordProblem needs its row in kProblemReasons
  return std::nullopt;
}

Model Expected(std::string_view list, const ExportOptions& options) {
  const std::optional<Platform> target =
      FilePlatform(options.format) ? FilePlatform(options.format) : options.check;
  Model model;
  if (FilePlatform(options.format)) {
    for (const std::string_view line : ListLines(options.campaignNegatives)) {
      Keyword keyword = ReadListLine(line);
      if (keyword.text.empty()) continue;
      keyword.negative = true;
      if (options.check) {
        if (const auto reason = CheckRefuses(keyword, *options.check)) {
          model.leftOut.push_back({keyword, *reason});
          continue;
        }
      }
      if (keyword.matchType == MatchType::Broad && target == Platform::MicrosoftAdvertising) {
        keyword.matchType = MatchType::Phrase;
        ++model.broadNegativesAsPhrase;
      }
      model.campaignNegatives.push_back(keyword);
    }
  }
  // Two keywords are one when negative or not, match type and the
  // platform's duplicate key agree, as they are written.
  std::set<std::tuple<bool, MatchType, std::string>> keys;
  std::size_t positivesInPart = 0;
  std::vector<Keyword> negativesSoFar;
  for (const std::string_view line : ListLines(list)) {
    Keyword keyword = ReadListLine(line);
    keyword.negative = keyword.negative || options.negative;
    Keyword written = keyword;
    const bool asPhrase = written.negative && written.matchType == MatchType::Broad &&
                          target == Platform::MicrosoftAdvertising;
    if (asPhrase) written.matchType = MatchType::Phrase;
    std::optional<DropReason> reason;
    if (keyword.text.empty()) reason = DropReason::Empty;
    if (!reason && options.check) reason = CheckRefuses(keyword, *options.check);
    if (!reason && options.removeDuplicates) {
      std::string key;
      tamberlo::platforms::DuplicateKey(written.text, target, key);
      if (!keys.emplace(written.negative, written.matchType, std::move(key)).second) {
        reason = DropReason::Duplicate;
      }
    }
    if (reason) {
      model.leftOut.push_back({keyword, *reason});
      continue;
    }
    if (asPhrase) ++model.broadNegativesAsPhrase;
    model.kept.push_back({written, model.adGroupParts});
    if (options.format == ExportFormat::KeywordList) {
      model.rows.push_back(model.kept.back());
    } else if (written.negative) {
      // An ad group's negative applies to every part of it.
      model.rows.push_back({written, model.adGroupParts});
      for (std::size_t part = 1; part < model.adGroupParts; ++part) {
        model.rows.push_back({written, part});
      }
      negativesSoFar.push_back(written);
    } else {
      if (positivesInPart == options.limits.keywordsPerAdGroup) {
        // A new part opens with the ad group's negatives so far.
        ++model.adGroupParts;
        positivesInPart = 0;
        for (const Keyword& negative : negativesSoFar) {
          model.rows.push_back({negative, model.adGroupParts});
        }
      }
      ++positivesInPart;
      model.kept.back().adGroupPart = model.adGroupParts;
      model.rows.push_back(model.kept.back());
    }
  }
  return model;
}

std::string PartName(std::string_view adGroup, std::size_t part) {
  std::string name(adGroup);
  if (part > 1) name += " (" + std::to_string(part) + ")";
  return name;
}

std::string_view TypeName(MatchType type) {
  switch (type) {
    case MatchType::Phrase:
      return "Phrase";
    case MatchType::Exact:
      return "Exact";
    case MatchType::Broad:
      break;
  }
  return "Broad";
}

std::optional<MatchType> TypeNamed(std::string_view name) {
  for (const MatchType type : {MatchType::Broad, MatchType::Phrase, MatchType::Exact}) {
    if (TypeName(type) == name) return type;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The files, read back

using Record = std::vector<std::string>;

// The records of `text` as RFC 4180 has them: fields between commas, a field
// with a comma, a quote or a line break in quotes with inner quotes doubled,
// every record ended by `lineEnd`, the last one too. None when `text` is not
// such a file.
std::optional<std::vector<Record>> ReadCsv(std::string_view text, std::string_view lineEnd) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at < text.size()) {
    Record record;
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        for (++at;; ++at) {
          if (at >= text.size()) return std::nullopt;
          if (text[at] != '"') {
            field.push_back(text[at]);
          } else if (at + 1 < text.size() && text[at + 1] == '"') {
            field.push_back('"');
            ++at;
          } else {
            ++at;
            break;
          }
        }
      } else {
        while (at < text.size() && text[at] != ',' && !text.substr(at).starts_with(lineEnd)) {
          const char c = text[at++];
          if (c == '"' || c == '\r' || c == '\n') return std::nullopt;
          field.push_back(c);
        }
      }
      record.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (!text.substr(at).starts_with(lineEnd)) return std::nullopt;
      at += lineEnd.size();
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

// A record's fields by the header's column names.
class Columns {
 public:
  explicit Columns(const Record& header) : header_(header) {}
  std::size_t size() const { return header_.size(); }
  bool Has(std::string_view name) const {
    return std::find(header_.begin(), header_.end(), name) != header_.end();
  }
  const std::string& Of(const Record& record, std::string_view name) const {
    const auto column = std::find(header_.begin(), header_.end(), name);
    TAMBERLO_FUZZ_CHECK(column != header_.end());
    return record[static_cast<std::size_t>(column - header_.begin())];
  }

 private:
  Record header_;
};

// What one row says of its keyword.
struct Row {
  Keyword keyword;
  std::string adGroup;  // empty for a negative of the whole campaign
  bool campaignNegative = false;
  std::string bid;
};

// The campaign's negatives first, then the keywords kept (an ad group's
// negatives in each part of it); only a keyword has a bid, its match type's.
void CheckRows(const std::vector<Row>& rows, const Model& model, const ExportOptions& options) {
  const std::size_t negatives = model.campaignNegatives.size();
  TAMBERLO_FUZZ_CHECK(rows.size() == negatives + model.rows.size());
  for (std::size_t i = 0; i < negatives; ++i) {
    TAMBERLO_FUZZ_CHECK(rows[i].campaignNegative && rows[i].adGroup.empty());
    TAMBERLO_FUZZ_CHECK(rows[i].keyword == model.campaignNegatives[i]);
    TAMBERLO_FUZZ_CHECK(rows[i].bid.empty());
  }
  for (std::size_t i = negatives; i < rows.size(); ++i) {
    const Kept& kept = model.rows[i - negatives];
    TAMBERLO_FUZZ_CHECK(!rows[i].campaignNegative);
    TAMBERLO_FUZZ_CHECK(rows[i].keyword == kept.keyword);
    if (options.format == ExportFormat::KeywordList) continue;
    TAMBERLO_FUZZ_CHECK(rows[i].adGroup == PartName(options.adGroup, kept.adGroupPart));
    const std::string& bid =
        kept.keyword.negative ? std::string() : options.maxCpc.For(kept.keyword.matchType);
    TAMBERLO_FUZZ_CHECK(rows[i].bid == bid);
  }
}

// The list itself: one keyword a line in its notation, lines separated by
// the line end.
std::vector<Row> ReadKeywordList(std::string_view out, const ExportResult& result,
                                 std::string_view lineEnd) {
  std::vector<Row> rows;
  if (result.written == 0) {
    TAMBERLO_FUZZ_CHECK(out.empty());
    return rows;
  }
  for (;;) {
    const std::size_t end = out.find(lineEnd);
    const std::string_view line = out.substr(0, end);
    Row row;
    std::string_view rest = line;
    row.keyword.negative = rest.starts_with('-');
    if (row.keyword.negative) rest.remove_prefix(1);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
      row.keyword.matchType = MatchType::Phrase;
      rest = rest.substr(1, rest.size() - 2);
    } else if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') {
      row.keyword.matchType = MatchType::Exact;
      rest = rest.substr(1, rest.size() - 2);
    }
    row.keyword.text = rest;
    rows.push_back(std::move(row));
    if (end == std::string_view::npos) break;
    out.remove_prefix(end + lineEnd.size());
  }
  return rows;
}

std::vector<Row> ReadGoogleAdsEditorFile(std::string_view out, const ExportOptions& options) {
  const auto records = ReadCsv(out, options.lineEnd);
  TAMBERLO_FUZZ_CHECK(records.has_value() && !records->empty());
  const Columns columns((*records)[0]);
  // The bid's column is there when some match type has a bid.
  TAMBERLO_FUZZ_CHECK(columns.Has("Max CPC") == options.maxCpc.Any());
  const std::string status = options.status == CreatedStatus::Paused ? "Paused" : "Enabled";
  std::vector<Row> rows;
  for (std::size_t i = 1; i < records->size(); ++i) {
    const Record& record = (*records)[i];
    TAMBERLO_FUZZ_CHECK(record.size() == columns.size());
    TAMBERLO_FUZZ_CHECK(columns.Of(record, "Campaign") == options.campaign);
    Row row;
    row.adGroup = columns.Of(record, "Ad group");
    row.keyword.text = columns.Of(record, "Keyword");
    if (columns.Has("Max CPC")) row.bid = columns.Of(record, "Max CPC");
    std::string_view criterion = columns.Of(record, "Criterion Type");
    row.campaignNegative = criterion.starts_with("Campaign ");
    if (row.campaignNegative) criterion.remove_prefix(std::string_view("Campaign ").size());
    row.keyword.negative = criterion.starts_with("Negative ");
    TAMBERLO_FUZZ_CHECK(row.keyword.negative || !row.campaignNegative);
    if (row.keyword.negative) criterion.remove_prefix(std::string_view("Negative ").size());
    const auto type = TypeNamed(criterion);
    TAMBERLO_FUZZ_CHECK(type.has_value());
    row.keyword.matchType = *type;
    // Negatives cannot be paused: their status stays empty.
    TAMBERLO_FUZZ_CHECK(columns.Of(record, "Status") == (row.keyword.negative ? "" : status));
    rows.push_back(std::move(row));
  }
  return rows;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One file of a bulk upload: its byte order mark, header and Format Version
// record, then Ad Group records, each before the keywords in it.
void ReadMicrosoftBulkFile(std::string_view file, const ExportOptions& options,
                           std::vector<Row>& rows) {
  TAMBERLO_FUZZ_CHECK(file.starts_with(kByteOrderMark));
  const auto records = ReadCsv(file.substr(kByteOrderMark.size()), options.lineEnd);
  TAMBERLO_FUZZ_CHECK(records.has_value() && records->size() >= 2);
  TAMBERLO_FUZZ_CHECK(records->size() <= options.limits.bulkFileRows);
  const Columns columns((*records)[0]);
  const Record& version = (*records)[1];
  TAMBERLO_FUZZ_CHECK(version.size() == columns.size());
  for (const std::string& column : (*records)[0]) {
    const std::string& value = columns.Of(version, column);
    if (column == "Type") {
      TAMBERLO_FUZZ_CHECK(value == "Format Version");
    } else if (column == "Name") {
      TAMBERLO_FUZZ_CHECK(value == "6.0");
    } else {
      TAMBERLO_FUZZ_CHECK(value.empty());
    }
  }
  const std::string status = options.status == CreatedStatus::Paused ? "Paused" : "Active";
  std::set<std::string> adGroupsOfThisFile;
  std::size_t keywordRecords = 0;
  for (std::size_t i = 2; i < records->size(); ++i) {
    const Record& record = (*records)[i];
    TAMBERLO_FUZZ_CHECK(record.size() == columns.size());
    TAMBERLO_FUZZ_CHECK(columns.Of(record, "Campaign") == options.campaign);
    const std::string& type = columns.Of(record, "Type");
    const std::string& adGroup = columns.Of(record, "Ad Group");
    if (type == "Ad Group") {
      TAMBERLO_FUZZ_CHECK(columns.Of(record, "Status") == status);
      TAMBERLO_FUZZ_CHECK(columns.Of(record, "Keyword").empty());
      TAMBERLO_FUZZ_CHECK(adGroupsOfThisFile.insert(adGroup).second);
      continue;
    }
    Row row;
    row.campaignNegative = type == "Campaign Negative Keyword";
    row.keyword.negative = row.campaignNegative || type == "Ad Group Negative Keyword";
    TAMBERLO_FUZZ_CHECK(row.keyword.negative || type == "Keyword");
    // A negative keyword record takes only Active.
    TAMBERLO_FUZZ_CHECK(columns.Of(record, "Status") == (row.keyword.negative ? "Active" : status));
    // A keyword follows its ad group's record; the campaign's negatives have none.
    TAMBERLO_FUZZ_CHECK(row.campaignNegative ? adGroup.empty()
                                             : adGroupsOfThisFile.contains(adGroup));
    row.adGroup = adGroup;
    row.bid = columns.Of(record, "Bid");
    row.keyword.text = columns.Of(record, "Keyword");
    const auto matchType = TypeNamed(columns.Of(record, "Match Type"));
    TAMBERLO_FUZZ_CHECK(matchType.has_value());
    row.keyword.matchType = *matchType;
    rows.push_back(std::move(row));
    ++keywordRecords;
  }
  // Over the byte limit only when a single keyword's record cannot fit.
  TAMBERLO_FUZZ_CHECK(file.size() <= options.limits.bulkFileBytes || keywordRecords <= 1);
}

std::vector<Row> ReadMicrosoftBulkFiles(std::string_view out, const ExportResult& result,
                                        const ExportOptions& options) {
  std::vector<Row> rows;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= result.fileStarts.size(); ++i) {
    const std::size_t end = i < result.fileStarts.size() ? result.fileStarts[i] : out.size();
    TAMBERLO_FUZZ_CHECK(begin < end && end <= out.size());
    ReadMicrosoftBulkFile(out.substr(begin, end - begin), options, rows);
    begin = end;
  }
  return rows;
}

std::string ExpectedRejected(const Model& model) {
  std::string rejected = "Keyword\tMatch Type\tReason\n";
  for (const LeftOut& left : model.leftOut) {
    std::string text = left.keyword.text;
    std::replace(text.begin(), text.end(), '\t', ' ');
    rejected.append(text)
        .append("\t")
        .append(TypeName(left.keyword.matchType))
        .append("\t")
        .append(tamberlo::platforms::DropReasonText(left.reason))
        .append("\n");
  }
  return rejected;
}

void CheckCounts(const ExportResult& result, const Model& model) {
  TAMBERLO_FUZZ_CHECK(result.written == model.kept.size());
  std::array<std::size_t, tamberlo::platforms::kDropReasonCount> dropped{};
  for (const LeftOut& left : model.leftOut) ++dropped[static_cast<std::size_t>(left.reason)];
  TAMBERLO_FUZZ_CHECK(result.dropped == dropped);
  TAMBERLO_FUZZ_CHECK(result.broadNegativesAsPhrase == model.broadNegativesAsPhrase);
  TAMBERLO_FUZZ_CHECK(result.campaignNegativesWritten == model.campaignNegatives.size());
  const bool split = model.adGroupParts > 1;
  TAMBERLO_FUZZ_CHECK(result.adGroupsSplit == (split ? 1u : 0u));
  TAMBERLO_FUZZ_CHECK(result.adGroupsFromSplits == (split ? model.adGroupParts : 0u));
}

// A refused name stops everything; a name that is written is one the
// platform takes.
bool CheckNames(const ExportOptions& options, const ExportResult& result, const std::string& out,
                const std::string& rejected, std::size_t adGroupParts) {
  const auto platform = FilePlatform(options.format);
  if (result.nameProblem) {
    TAMBERLO_FUZZ_CHECK(platform.has_value());
    TAMBERLO_FUZZ_CHECK(out.empty() && rejected.empty() && result.written == 0);
    const auto again = tamberlo::platforms::CheckName(result.nameProblem->kind,
                                                      result.nameProblem->name, *platform);
    TAMBERLO_FUZZ_CHECK(again.has_value());
    return false;
  }
  if (!platform) return true;
  using tamberlo::platforms::NameKind;
  TAMBERLO_FUZZ_CHECK(
      !tamberlo::platforms::CheckName(NameKind::Campaign, options.campaign, *platform));
  for (std::size_t part = 1; part <= adGroupParts; ++part) {
    TAMBERLO_FUZZ_CHECK(!tamberlo::platforms::CheckName(
        NameKind::AdGroup, PartName(options.adGroup, part), *platform));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::vector<std::string_view> fields =
      tamberlo::fuzzing::SplitFields(tamberlo::fuzzing::AsText(data, size));
  const Run run = DecodeOptions(fields);
  const ExportOptions& options = run.options;
  const std::string_view list = tamberlo::fuzzing::FieldOr(fields, 3);

  std::string out;
  std::string rejected;
  const ExportResult result =
      tamberlo::platforms::ExportList(list, options, out, run.withRejected ? &rejected : nullptr);
  const Model model = Expected(list, options);
  if (!CheckNames(options, result, out, rejected, model.adGroupParts)) return 0;

  CheckCounts(result, model);
  if (run.withRejected) TAMBERLO_FUZZ_CHECK(rejected == ExpectedRejected(model));
  if (options.format != ExportFormat::MicrosoftAdvertising) {
    TAMBERLO_FUZZ_CHECK(result.fileStarts.empty());
  }
  switch (options.format) {
    case ExportFormat::KeywordList:
      CheckRows(ReadKeywordList(out, result, options.lineEnd), model, options);
      break;
    case ExportFormat::GoogleAdsEditor:
      CheckRows(ReadGoogleAdsEditorFile(out, options), model, options);
      break;
    case ExportFormat::MicrosoftAdvertising:
      CheckRows(ReadMicrosoftBulkFiles(out, result, options), model, options);
      break;
  }
  return 0;
}
