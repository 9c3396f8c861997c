#pragma once

// The ad groups of an export made from the list's own structure: one per
// seed keyword, per affix word or per match type (or a mix of them), named
// from a template.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/line_origin.h"
#include "platforms/platform_rules.h"

namespace tamberlo::platforms {

// What picks a line's ad group; none chosen: one ad group.
struct AdGroupGrouping {
  bool byKeyword = false;  // its seed keyword, {keyword}
  bool byWord = false;     // its prefix/append word, {word}
  bool byMatch = false;    // its match type, {match}: Broad, Phrase, Exact

  bool Any() const { return byKeyword || byWord || byMatch; }
};

// The list's origins as BuildList gives them with ListRequest::withOrigins.
struct ListOrigins {
  const LineOrigins* lines = nullptr;
  std::span<const std::string> seeds{};
  std::span<const std::string> affixWords{};
};

// What a template (an ad group name, a final URL) says for a line's seed
// keyword, its prefix/append word and its match type.
inline constexpr std::string_view kKeywordPlaceholder = "{keyword}";
inline constexpr std::string_view kWordPlaceholder = "{word}";
inline constexpr std::string_view kMatchPlaceholder = "{match}";

// A placeholder the template lacks for a chosen grouping, or has for one not
// chosen: "{keyword}", "{word}" or "{match}".
struct PlaceholderProblem {
  std::string_view placeholder;
  bool missing = true;  // else: there without its grouping
};
std::optional<PlaceholderProblem> CheckAdGroupTemplate(std::string_view nameTemplate,
                                                       AdGroupGrouping grouping);

// The template with its placeholders filled. An empty {word} (a line with no
// affix word) leaves no doubled or outer blanks behind.
//   ("Hotels {word}", "hotel", "Boston", "Exact")  ->  "Hotels Boston"
//   ("Hotels {word}", "hotel", "", "Exact")        ->  "Hotels"
std::string FillAdGroupTemplate(std::string_view nameTemplate, std::string_view keyword,
                                std::string_view word, std::string_view match);

// Which ad group each line goes to, numbered in the order they first appear,
// and each one's name and size. Without a grouping, or without origins, every
// line goes to ad group 0, named `nameTemplate` as it is.
//
// Lines whose names fill to the same name are one ad group, named as the
// first of them: the platform would merge them into one ad group (over its
// keyword limit, perhaps, and with repeats), so they are counted and
// deduplicated together. Google Ads tells ad group names apart by case (the
// AdWords API team, adwords-api forum, "Campaign and AdGroup Unique Names":
// "The comparison is case-sensitive for AdGroups and Campaigns"); Microsoft
// Advertising says only "The name must be unique among all active ad groups
// within the campaign" ("Ad Group Record - Bulk", Ad Group), so there names
// are compared by their case fold, which can never give two that clash.
//   seeds "Hotel", "hotel", "{keyword}", MicrosoftAdvertising  ->  one ad group "Hotel"
//
// An ad group over `keywordsPerAdGroup` keywords is split in list order
// into parts (see PartName), whose names are chosen here, before any line
// is written or left out.
class AdGroupPlan {
 public:
  AdGroupPlan(std::string_view nameTemplate, AdGroupGrouping grouping, ListOrigins origins,
              std::size_t lines, std::optional<Platform> platform, std::size_t keywordsPerAdGroup);

  std::size_t GroupOf(std::size_t line) const;
  // The same, read from `origins`, a copy of the plan's own: LineOrigins is
  // for one thread at a time, so each thread reads its own copy.
  std::size_t GroupOf(std::size_t line, const LineOrigins& origins) const;
  std::size_t Count() const { return names_.size(); }
  const std::string& Name(std::size_t group) const { return names_[group]; }
  std::size_t LinesIn(std::size_t group) const { return lines_[group]; }

  // The most parts an ad group can be split into: one per
  // `keywordsPerAdGroup` of its lines, or one.
  std::size_t MostParts(std::size_t group) const;

  // The name of an ad group's `part`th part (from 1, at most MostParts): its
  // own name, then "Name (k)" for k = 2, 3, ..., passing over each k whose
  // name is another ad group's or another part's, as the platform compares
  // names (above), so that no two ad groups of the campaign share a name.
  // The name a template made is never changed. Every part an ad group's
  // lines could need is named up front, so the names do not depend on which
  // lines a check or the duplicate filter leaves out.
  //   ad groups "B" (3 parts) and "B (2)"  ->  "B", "B (3)", "B (4)" and "B (2)"
  std::string PartName(std::size_t group, std::size_t part) const;

 private:
  std::size_t KeyOf(const LineOrigin& origin) const;
  void Group(std::string_view nameTemplate, std::size_t lines, std::optional<Platform> platform);
  void NameParts(std::optional<Platform> platform);

  AdGroupGrouping grouping_;
  ListOrigins origins_;
  std::size_t words_ = 0;
  std::vector<std::uint32_t> groupOfKey_;  // dense (seed, word, match) key -> group + 1
  std::vector<std::string> names_;
  std::vector<std::size_t> lines_;
  std::size_t keywordsPerPart_ = 1;
  // By ad group that may be split: the number of each part after the first.
  std::unordered_map<std::size_t, std::vector<std::size_t>> partNumbers_;
};

// The most parts `lines` keywords are split into at `keywordsPerAdGroup`
// (taken as 1 when 0) a part, at least one.
//   (40001, 20000)  ->  3
std::size_t MostAdGroupParts(std::size_t lines, std::size_t keywordsPerAdGroup);

}  // namespace tamberlo::platforms
