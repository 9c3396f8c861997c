#pragma once

// What an editor file may say of each keyword beside its text: a bid per
// match type, a final URL made from a template, and labels naming where the
// keyword came from.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/line_origin.h"
#include "platforms/keyword_line.h"

namespace tamberlo::platforms {

// Max CPC (Google Ads Editor "Max CPC", Microsoft Advertising "Bid") by match
// type, as the user wrote it; empty: no bid of its own.
struct MaxCpc {
  std::string broad;
  std::string phrase;
  std::string exact;

  bool Any() const { return !broad.empty() || !phrase.empty() || !exact.empty(); }
  const std::string& For(MatchType match) const {
    return match == MatchType::Exact ? exact : match == MatchType::Phrase ? phrase : broad;
  }
};

// "1.20" for every match type, or "exact=1.20,phrase=0.80,broad=0.50" (any
// of them, once each). An amount is digits with at most two decimals after a
// dot, above zero. Nothing when the text is not one of these.
//   "0.5"                 ->  {"0.5", "0.5", "0.5"}
//   "exact=1.2,broad=.5"  ->  nothing (".5" has no digit before the dot)
std::optional<MaxCpc> ParseMaxCpc(std::string_view text);

// The final URL of one keyword: `urlTemplate` with {keyword}, {word} and
// {match} replaced by the values, each percent-encoded as UTF-8 (uriparser).
//   ("https://example.com/{word}?q={keyword}", "cheap hotel", "New York", "Exact")
//       ->  "https://example.com/New%20York?q=cheap%20hotel"
std::string FillFinalUrl(std::string_view urlTemplate, std::string_view keyword,
                         std::string_view word, std::string_view match);

// The shortest URL the template fills to: no keyword or word, a five-letter
// match type. One over the platform's limit makes every final URL too long.
//   "https://example.com/{word}?m={match}"  ->  "https://example.com/?m=Exact"
std::string ShortestFinalUrl(std::string_view urlTemplate);

// Whether the template, filled, gives an absolute http or https URL with a
// host, as both platforms need of a final URL.
//   "https://example.com/{word}"  ->  true       "example.com"  ->  false
bool IsFinalUrlTemplate(std::string_view urlTemplate);

// The labels of a keyword from its origin: "seed" or "prefix"/"append", then
// "substitution", "misspelling" or "typo" for a variant (else empty).
//   {word 0, Before, Typo}  ->  {"prefix", "typo"}
std::array<std::string_view, 2> OriginLabelNames(const LineOrigin& origin);

// Every label OriginLabelNames gives, in this order.
inline constexpr std::array<std::string_view, 6> kOriginLabels = {
    "seed", "prefix", "append", "substitution", "misspelling", "typo"};

// The same for Google Ads Editor's Labels column, labels apart by ";".
//   {word 0, Before, Typo}  ->  "prefix;typo"
std::string OriginLabels(const LineOrigin& origin);

}  // namespace tamberlo::platforms
