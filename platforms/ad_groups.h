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
class AdGroupPlan {
 public:
  AdGroupPlan(std::string_view nameTemplate, AdGroupGrouping grouping, ListOrigins origins,
              std::size_t lines, std::optional<Platform> platform = std::nullopt);

  std::size_t GroupOf(std::size_t line) const;
  // The same, read from `origins`, a copy of the plan's own: LineOrigins is
  // for one thread at a time, so each thread reads its own copy.
  std::size_t GroupOf(std::size_t line, const LineOrigins& origins) const;
  std::size_t Count() const { return names_.size(); }
  const std::string& Name(std::size_t group) const { return names_[group]; }
  std::size_t LinesIn(std::size_t group) const { return lines_[group]; }

 private:
  std::size_t KeyOf(const LineOrigin& origin) const;

  AdGroupGrouping grouping_;
  ListOrigins origins_;
  std::size_t words_ = 0;
  std::vector<std::uint32_t> groupOfKey_;  // dense (seed, word, match) key -> group + 1
  std::vector<std::string> names_;
  std::vector<std::size_t> lines_;
};

}  // namespace tamberlo::platforms
