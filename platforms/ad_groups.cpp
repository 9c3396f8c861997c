#include "platforms/ad_groups.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/text.h"
#include "platforms/keyword_line.h"
#include "platforms/unicode_text.h"

namespace tamberlo::platforms {
namespace {

// The placeholder `text` starts with, if any.
std::optional<std::string_view> PlaceholderAt(std::string_view text) {
  for (const std::string_view placeholder :
       {kKeywordPlaceholder, kWordPlaceholder, kMatchPlaceholder}) {
    if (text.starts_with(placeholder)) return placeholder;
  }
  return std::nullopt;
}

// What a platform compares ad group names by: the name, or for Microsoft
// Advertising its case fold (the code points' bytes; the name itself when it
// is not UTF-8).
std::string NameKey(const std::string& name, std::optional<Platform> platform) {
  std::u32string folded;
  if (platform != Platform::MicrosoftAdvertising || !FoldCaseNfc(name, folded)) return name;
  return std::string(reinterpret_cast<const char*>(folded.data()),
                     folded.size() * sizeof(char32_t));
}

// A split ad group's part after the first.
//   ("Boston", 3)  ->  "Boston (3)"
std::string NumberedName(std::string_view name, std::size_t number) {
  std::string numbered(name);
  numbered.append(" (").append(std::to_string(number)).append(")");
  return numbered;
}

}  // namespace

std::optional<PlaceholderProblem> CheckAdGroupTemplate(std::string_view nameTemplate,
                                                       AdGroupGrouping grouping) {
  const std::array<std::pair<std::string_view, bool>, 3> placeholders = {{
      {kKeywordPlaceholder, grouping.byKeyword},
      {kWordPlaceholder, grouping.byWord},
      {kMatchPlaceholder, grouping.byMatch},
  }};
  for (const auto& [placeholder, chosen] : placeholders) {
    const bool present = nameTemplate.find(placeholder) != std::string_view::npos;
    if (chosen && !present) return PlaceholderProblem{placeholder, true};
    if (!chosen && present) return PlaceholderProblem{placeholder, false};
  }
  return std::nullopt;
}

std::string FillAdGroupTemplate(std::string_view nameTemplate, std::string_view keyword,
                                std::string_view word, std::string_view match) {
  // One pass over the template: a value that holds a placeholder's text
  // (a seed "{word}") goes in as it is, never filled in turn.
  std::string name;
  for (std::size_t at = 0; at < nameTemplate.size();) {
    const auto placeholder = PlaceholderAt(nameTemplate.substr(at));
    if (!placeholder) {
      name.push_back(nameTemplate[at++]);
      continue;
    }
    const std::string_view value = *placeholder == kKeywordPlaceholder ? keyword
                                   : *placeholder == kWordPlaceholder  ? word
                                                                       : match;
    name.append(value);
    at += placeholder->size();
    // An empty value between two blanks leaves one.
    if (value.empty() && name.ends_with(' ') && at < nameTemplate.size() &&
        nameTemplate[at] == ' ') {
      ++at;
    }
  }
  const std::string_view trimmed = Trim(name);
  return std::string(trimmed);
}

AdGroupPlan::AdGroupPlan(std::string_view nameTemplate, AdGroupGrouping grouping,
                         ListOrigins origins, std::size_t lines, std::optional<Platform> platform,
                         std::size_t keywordsPerAdGroup)
    : grouping_(grouping),
      origins_(origins),
      words_(origins.affixWords.size() + 1),
      keywordsPerPart_(std::max<std::size_t>(keywordsPerAdGroup, 1)) {
  if (!grouping.Any() || origins.lines == nullptr || origins.lines->size() != lines) {
    grouping_ = {};
    names_.emplace_back(nameTemplate);
    lines_.push_back(lines);
  } else {
    Group(nameTemplate, lines, platform);
  }
  NameParts(platform);
}

void AdGroupPlan::Group(std::string_view nameTemplate, std::size_t lines,
                        std::optional<Platform> platform) {
  const ListOrigins& origins = origins_;
  groupOfKey_.assign(std::max<std::size_t>(origins.seeds.size(), 1) * words_ * 3, 0);
  std::unordered_map<std::string, std::uint32_t> groupOfName;  // group + 1
  for (std::size_t line = 0; line < lines; ++line) {
    const LineOrigin origin = (*origins.lines)[line];
    std::uint32_t& group = groupOfKey_[KeyOf(origin)];
    if (group == 0) {
      const std::string_view word =
          origin.word == kNoAffixWord ? std::string_view() : origins.affixWords[origin.word];
      std::string name = FillAdGroupTemplate(nameTemplate, origins.seeds[origin.seed], word,
                                             MatchTypeName(origin.match));
      std::uint32_t& named = groupOfName[NameKey(name, platform)];
      if (named == 0) {
        names_.push_back(std::move(name));
        lines_.push_back(0);
        named = static_cast<std::uint32_t>(names_.size());
      }
      group = named;
    }
    ++lines_[group - 1];
  }
}

void AdGroupPlan::NameParts(std::optional<Platform> platform) {
  const bool anySplit = std::any_of(lines_.begin(), lines_.end(),
                                    [this](std::size_t lines) { return lines > keywordsPerPart_; });
  if (!anySplit) return;
  // The names are taken first, so that a part never takes one; each part
  // then takes its own, in ad group order.
  std::unordered_set<std::string> taken;
  for (const std::string& name : names_) taken.insert(NameKey(name, platform));
  for (std::size_t group = 0; group < names_.size(); ++group) {
    const std::size_t parts = MostParts(group);
    if (parts == 1) continue;
    std::vector<std::size_t>& numbers = partNumbers_[group];
    std::size_t number = 1;
    for (std::size_t part = 2; part <= parts; ++part) {
      do {
        ++number;
      } while (!taken.insert(NameKey(NumberedName(names_[group], number), platform)).second);
      numbers.push_back(number);
    }
  }
}

std::size_t AdGroupPlan::MostParts(std::size_t group) const {
  return MostAdGroupParts(lines_[group], keywordsPerPart_);
}

std::string AdGroupPlan::PartName(std::size_t group, std::size_t part) const {
  if (part <= 1) return names_[group];
  const auto named = partNumbers_.find(group);
  if (named != partNumbers_.end() && part - 2 < named->second.size()) {
    return NumberedName(names_[group], named->second[part - 2]);
  }
  // Only a limit of 0, which splits before the first keyword, gets here.
  return NumberedName(names_[group], part);
}

std::size_t MostAdGroupParts(std::size_t lines, std::size_t keywordsPerAdGroup) {
  const std::size_t perPart = std::max<std::size_t>(keywordsPerAdGroup, 1);
  return std::max<std::size_t>((lines + perPart - 1) / perPart, 1);
}

std::size_t AdGroupPlan::KeyOf(const LineOrigin& origin) const {
  const std::size_t seed = grouping_.byKeyword ? origin.seed : 0;
  const std::size_t word = !grouping_.byWord             ? 0
                           : origin.word == kNoAffixWord ? words_ - 1
                                                         : origin.word;
  const std::size_t match = grouping_.byMatch ? static_cast<std::size_t>(origin.match) : 0;
  return (seed * words_ + word) * 3 + match;
}

std::size_t AdGroupPlan::GroupOf(std::size_t line) const {
  if (!grouping_.Any()) return 0;
  return GroupOf(line, *origins_.lines);
}

std::size_t AdGroupPlan::GroupOf(std::size_t line, const LineOrigins& origins) const {
  if (!grouping_.Any()) return 0;
  return groupOfKey_[KeyOf(origins[line])] - 1;
}

}  // namespace tamberlo::platforms
