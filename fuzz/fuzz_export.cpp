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
//   keyword with the same duplicate key and written match type. So nothing a
//   check refuses is kept, and no two kept keywords share a duplicate key;
// - the campaign's negatives come first, checked as the keywords are (those
//   refused are left out first, in the rejected file too);
// - a Microsoft Advertising file, and each file of a split one, starts with
//   its byte order mark, header and Format Version record, and keeps to the
//   row limit; its keywords follow their ad group's record in the same file;
// - names the platform refuses stop the export before anything is written;
// - with a grouping, each line's ad group is the template filled from its
//   origin, lines whose names are the same (for Microsoft Advertising, the
//   same but for case) sharing one, named as the first; each ad group is split
//   and deduplicated on its own, or with --dedupe-campaign deduplicated across
//   the campaign, the first ad group to have a keyword keeping it; a split
//   part's name " (k)" passes over every name another ad group or part has;
// CheckKeyword and DuplicateKey are the platforms' rules themselves: the model
// asks them what a platform refuses and which texts it counts as the same,
// and FillAdGroupTemplate and FoldCaseNfc how a template fills and which
// names Microsoft Advertising counts as one.
//
// Input fields, separated by 0x1F: the options (bytes, see DecodeOptions),
// the campaign name, the ad group name (or template), the list, the
// campaign's negatives, then for a grouping the seeds and the affix words
// (one a line) and a byte per line for its origin (see DecodeOrigins). A new
// export option takes the next option byte in DecodeOptions and its part of
// the model. Not yet here: what else reads the origins (final URLs, labels).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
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
#include "platforms/export_formats.h"
#include "platforms/keyword_extras.h"
#include "platforms/keyword_rules.h"
#include "platforms/unicode_text.h"

namespace {

using tamberlo::kNoAffixWord;
using tamberlo::LineOrigin;
using tamberlo::LineOrigins;
using tamberlo::platforms::AdGroupGrouping;
using tamberlo::platforms::CreatedStatus;
using tamberlo::platforms::DropReason;
using tamberlo::platforms::ExportFormat;
using tamberlo::platforms::ExportOptions;
using tamberlo::platforms::ExportResult;
using tamberlo::platforms::KeywordProblem;
using tamberlo::platforms::MatchType;
using tamberlo::platforms::MaxCpc;
using tamberlo::platforms::Platform;
using tamberlo::platforms::PlatformOf;

constexpr std::size_t kMaxInput = 4096;

// ---------------------------------------------------------------------------
// The options

struct Run {
  ExportOptions options;
  bool withRejected = false;
  std::size_t blocks = 1;  // of the list: plain, quoted, bracketed
};

std::uint8_t OptionByte(std::string_view bytes, std::size_t i) {
  return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

// Byte 0: format and check. Byte 1: flags. Bytes 2-4: the limits lowered far
// enough for a short list to reach them (0 keeps the documented figure).
// Byte 5: the bids. Byte 6: the grouping (editor formats only, and only with
// a template the front ends take), --dedupe-campaign, the list's blocks.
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
  const std::uint8_t grouping = OptionByte(bytes, 6);
  const AdGroupGrouping groupBy{.byKeyword = (grouping & 1) != 0,
                                .byWord = (grouping & 2) != 0,
                                .byMatch = (grouping & 4) != 0};
  if (options.format != ExportFormat::KeywordList &&
      !tamberlo::platforms::CheckAdGroupTemplate(options.adGroup, groupBy)) {
    options.groupBy = groupBy;
  }
  options.dedupeAcrossCampaign = (grouping & 8) != 0;
  run.blocks = 1 + (grouping >> 4) % 3;
  return run;
}

// The list's origins, as a build asked for them would give them.
struct Origins {
  std::vector<std::string> seeds;
  std::vector<std::string> affixWords;
  LineOrigins lines;
};

std::vector<std::string> FieldLines(std::string_view field, std::size_t most) {
  std::vector<std::string> lines;
  while (!field.empty() && lines.size() < most) {
    const std::size_t lf = field.find('\n');
    lines.emplace_back(field.substr(0, lf));
    if (lf == std::string_view::npos) break;
    field.remove_prefix(lf + 1);
  }
  return lines;
}

// Seeds (at least one) and affix words from fields 5 and 6; the list is
// `blocks` copies of its plain lines, the later ones quoted and bracketed,
// as --quoted and --bracketed make it, and each plain line takes its seed
// (low four bits) and affix word or none (high four) from its byte of field 7.
Origins DecodeOrigins(const std::vector<std::string_view>& fields, std::size_t lines,
                      std::size_t blocks) {
  Origins origins;
  origins.seeds = FieldLines(tamberlo::fuzzing::FieldOr(fields, 5), 6);
  if (origins.seeds.empty()) origins.seeds.emplace_back("hotel");
  origins.affixWords = FieldLines(tamberlo::fuzzing::FieldOr(fields, 6), 6);
  const std::string_view bytes = tamberlo::fuzzing::FieldOr(fields, 7);
  const std::size_t plain = (lines + blocks - 1) / blocks;
  for (std::size_t line = 0; line < plain; ++line) {
    const std::uint8_t b = OptionByte(bytes, line);
    LineOrigin origin;
    origin.seed = static_cast<std::uint16_t>((b & 15) % origins.seeds.size());
    const std::size_t word = (b >> 4) % (origins.affixWords.size() + 1);
    if (word < origins.affixWords.size()) {
      origin.word = static_cast<std::uint16_t>(word);
      origin.side = tamberlo::AffixSide::After;
    }
    origins.lines.Working().push_back(origin);
  }
  origins.lines.SetBlocks(blocks >= 2, blocks >= 3);
  origins.lines.KeepFirst(lines);
  return origins;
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
  std::size_t adGroup = 0;
  std::size_t adGroupPart = 1;
};

struct LeftOut {
  Keyword keyword;  // as the list has it
  DropReason reason = DropReason::Empty;
};

struct AdGroup {
  std::string name;
  std::size_t parts = 1;
  std::vector<std::string> partNames{};  // the name of each part, from the first
  std::size_t positivesInPart = 0;
  std::vector<Keyword> negatives{};  // so far, for each new part to open with
  bool written = false;
};

struct Model {
  std::vector<Keyword> campaignNegatives;  // as written, before the keywords
  std::vector<Kept> kept;
  // The rows after the campaign's negatives: the keywords kept, and an ad
  // group's negatives once more in each other part of it when it is split.
  std::vector<Kept> rows;
  std::vector<LeftOut> leftOut;
  std::size_t broadNegativesAsPhrase = 0;
  std::vector<AdGroup> adGroups;  // in the order their first lines come
};

// What ad group names are told apart by: Microsoft Advertising documents
// only that a name is unique in its campaign, so case does not count there.
std::u32string NameKey(std::string_view name, std::optional<Platform> platform) {
  std::u32string key;
  if (platform == Platform::MicrosoftAdvertising && tamberlo::platforms::FoldCaseNfc(name, key)) {
    return key;
  }
  key.assign(name.begin(), name.end());  // byte by byte
  return key;
}

// Each line's ad group, numbered as they first come. One ad group, named by
// the template as it is, without a grouping; with one, a line's ad group is
// that of the chosen parts of its origin (its seed, affix word, match type),
// named by the template filled from the first line that has them, and two
// that are named the same are one, named as the first.
std::vector<std::size_t> AdGroupsOfLines(std::size_t lines, const ExportOptions& options,
                                         Model& model) {
  std::vector<std::size_t> groups(lines, 0);
  if (!options.groupBy.Any()) {
    model.adGroups.push_back({options.adGroup});
    return groups;
  }
  const AdGroupGrouping& by = options.groupBy;
  std::map<std::tuple<int, int, int>, std::size_t> groupOfParts;
  std::map<std::u32string, std::size_t> groupOfName;
  for (std::size_t line = 0; line < lines; ++line) {
    const LineOrigin origin = (*options.origins.lines)[line];
    const std::tuple<int, int, int> parts{by.byKeyword ? origin.seed : -1,
                                          by.byWord ? origin.word : -1,
                                          by.byMatch ? static_cast<int>(origin.match) : -1};
    const auto known = groupOfParts.find(parts);
    if (known != groupOfParts.end()) {
      groups[line] = known->second;
      continue;
    }
    const std::string_view word = origin.word == kNoAffixWord
                                      ? ""
                                      : std::string_view(options.origins.affixWords[origin.word]);
    std::string name = tamberlo::platforms::FillAdGroupTemplate(
        options.adGroup, options.origins.seeds[origin.seed], word,
        tamberlo::platforms::MatchTypeName(origin.match));
    const auto named =
        groupOfName.emplace(NameKey(name, PlatformOf(options.format)), model.adGroups.size());
    if (named.second) model.adGroups.push_back({std::move(name)});
    groups[line] = groupOfParts[parts] = named.first->second;
  }
  return groups;
}

// The parts' names: an ad group's own for its first part, then for each
// other part, in ad group order, " (k)" after it with the least k above the
// part before's whose name no ad group and no part named so far has (as the
// platform compares names).
void NameParts(Model& model, const ExportOptions& options) {
  std::set<std::u32string> taken;
  for (const AdGroup& adGroup : model.adGroups) {
    taken.insert(NameKey(adGroup.name, PlatformOf(options.format)));
  }
  for (AdGroup& adGroup : model.adGroups) {
    adGroup.partNames = {adGroup.name};
    std::size_t k = 1;
    while (adGroup.partNames.size() < adGroup.parts) {
      const std::string name = adGroup.name + " (" + std::to_string(++k) + ")";
      if (taken.insert(NameKey(name, PlatformOf(options.format))).second) {
        adGroup.partNames.push_back(name);
      }
    }
  }
}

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

// Microsoft Advertising takes no broad negatives: they are written as phrase.
MatchType WrittenMatchType(const Keyword& keyword, std::optional<Platform> target) {
  const bool broadNegative = keyword.negative && keyword.matchType == MatchType::Broad;
  return broadNegative && target == Platform::MicrosoftAdvertising ? MatchType::Phrase
                                                                   : keyword.matchType;
}

Model Expected(std::string_view list, const ExportOptions& options) {
  const std::optional<Platform> target =
      PlatformOf(options.format) ? PlatformOf(options.format) : options.check;
  Model model;
  if (PlatformOf(options.format)) {
    std::set<std::pair<MatchType, std::string>> campaignKeys;
    for (const std::string_view line : ListLines(options.campaignNegatives)) {
      Keyword keyword = ReadListLine(line);
      if (keyword.text.empty()) continue;
      keyword.negative = true;
      // Checked as the keywords are, and left out under the same reasons.
      if (options.check) {
        if (const auto reason = CheckRefuses(keyword, *options.check)) {
          model.leftOut.push_back({keyword, *reason});
          continue;
        }
      }
      // With repeats removed, one of each alike as written, as the keywords.
      if (options.removeDuplicates) {
        std::string key;
        tamberlo::platforms::DuplicateKey(keyword.text, target, key);
        if (!campaignKeys.emplace(WrittenMatchType(keyword, target), std::move(key)).second) {
          model.leftOut.push_back({keyword, DropReason::Duplicate});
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
  const std::vector<std::string_view> lines = ListLines(list);
  const std::vector<std::size_t> adGroupOf = AdGroupsOfLines(
      static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1, options, model);
  // Two keywords are one when they are in one ad group (any, across the
  // campaign), negative or not, the match type they are written with and the
  // platform's duplicate key agree.
  std::set<std::tuple<std::size_t, bool, MatchType, std::string>> keys;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t group = adGroupOf[index];
    Keyword keyword = ReadListLine(lines[index]);
    keyword.negative = keyword.negative || options.negative;
    std::optional<DropReason> reason;
    if (keyword.text.empty()) reason = DropReason::Empty;
    if (!reason && options.check) reason = CheckRefuses(keyword, *options.check);
    if (!reason && options.removeDuplicates) {
      std::string key;
      tamberlo::platforms::DuplicateKey(keyword.text, target, key);
      const std::size_t scope = options.dedupeAcrossCampaign ? 0 : group;
      if (!keys.emplace(scope, keyword.negative, WrittenMatchType(keyword, target), std::move(key))
               .second) {
        reason = DropReason::Duplicate;
      }
    }
    if (reason) {
      model.leftOut.push_back({keyword, *reason});
      continue;
    }
    if (WrittenMatchType(keyword, target) != keyword.matchType) {
      keyword.matchType = MatchType::Phrase;
      ++model.broadNegativesAsPhrase;
    }
    AdGroup& adGroup = model.adGroups[group];
    adGroup.written = true;
    model.kept.push_back({keyword, group, adGroup.parts});
    if (options.format == ExportFormat::KeywordList) {
      model.rows.push_back(model.kept.back());
    } else if (keyword.negative) {
      // An ad group's negative applies to every part of it.
      model.rows.push_back(model.kept.back());
      for (std::size_t part = 1; part < adGroup.parts; ++part) {
        model.rows.push_back({keyword, group, part});
      }
      adGroup.negatives.push_back(keyword);
    } else {
      if (adGroup.positivesInPart == options.limits.keywordsPerAdGroup) {
        // A new part opens with the ad group's negatives so far.
        ++adGroup.parts;
        adGroup.positivesInPart = 0;
        for (const Keyword& negative : adGroup.negatives) {
          model.rows.push_back({negative, group, adGroup.parts});
        }
      }
      ++adGroup.positivesInPart;
      model.kept.back().adGroupPart = adGroup.parts;
      model.rows.push_back(model.kept.back());
    }
  }
  NameParts(model, options);
  return model;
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

// The campaign's negatives first, then the model's rows; only a keyword has
// a bid, its match type's.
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
    TAMBERLO_FUZZ_CHECK(rows[i].adGroup ==
                        model.adGroups[kept.adGroup].partNames[kept.adGroupPart - 1]);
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
  std::size_t split = 0;
  std::size_t fromSplits = 0;
  std::size_t inTheFile = 0;
  std::string firstSplit;
  for (const AdGroup& adGroup : model.adGroups) {
    if (adGroup.written) inTheFile += adGroup.parts;
    if (adGroup.parts == 1) continue;
    if (split++ == 0) firstSplit = adGroup.name;
    fromSplits += adGroup.parts;
  }
  TAMBERLO_FUZZ_CHECK(result.adGroupsSplit == split);
  TAMBERLO_FUZZ_CHECK(result.adGroupsFromSplits == fromSplits);
  TAMBERLO_FUZZ_CHECK(result.splitAdGroup == firstSplit);
  TAMBERLO_FUZZ_CHECK(result.adGroups == inTheFile);
}

// A refused name stops everything; a name that is written is one the
// platform takes.
bool CheckNames(const ExportOptions& options, const ExportResult& result, const std::string& out,
                const std::string& rejected, const Model& model) {
  const auto platform = PlatformOf(options.format);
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
  for (const AdGroup& adGroup : model.adGroups) {
    for (const std::string& name : adGroup.partNames) {
      TAMBERLO_FUZZ_CHECK(!tamberlo::platforms::CheckName(NameKind::AdGroup, name, *platform));
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::vector<std::string_view> fields =
      tamberlo::fuzzing::SplitFields(tamberlo::fuzzing::AsText(data, size));
  Run run = DecodeOptions(fields);
  const std::string_view list = tamberlo::fuzzing::FieldOr(fields, 3);
  const Origins origins = DecodeOrigins(
      fields, static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1, run.blocks);
  run.options.origins = {&origins.lines, origins.seeds, origins.affixWords};
  const ExportOptions& options = run.options;

  std::string out;
  std::string rejected;
  const ExportResult result =
      tamberlo::platforms::ExportList(list, options, out, run.withRejected ? &rejected : nullptr);
  const Model model = Expected(list, options);
  if (!CheckNames(options, result, out, rejected, model)) return 0;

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
