#include "platforms/keyword_extras.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/combinations.h"
#include "platforms/ad_groups.h"

namespace tamberlo::platforms {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, then at most two after a dot; more than zero.
bool IsAmount(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view cents = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (whole.empty() || !std::all_of(whole.begin(), whole.end(), IsDigit)) return false;
  if (dot != std::string_view::npos && (cents.empty() || cents.size() > 2)) return false;
  if (!std::all_of(cents.begin(), cents.end(), IsDigit)) return false;
  return text.find_first_not_of("0.") != std::string_view::npos;
}

std::string* SlotNamed(MaxCpc& bids, std::string_view name) {
  if (name == "broad") return &bids.broad;
  if (name == "phrase") return &bids.phrase;
  if (name == "exact") return &bids.exact;
  return nullptr;
}

std::string Escaped(std::string_view value) {
  // uriparser writes at most three bytes per byte, then a NUL.
  std::vector<char> out(value.size() * 3 + 1);
  const char* end =
      uriEscapeExA(value.data(), value.data() + value.size(), out.data(), URI_FALSE, URI_FALSE);
  return std::string(out.data(), static_cast<std::size_t>(end - out.data()));
}

bool IsHttpScheme(std::string_view scheme) {
  std::string lower(scheme);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower == "http" || lower == "https";
}

std::string_view Range(const UriTextRangeA& range) {
  if (range.first == nullptr || range.afterLast == nullptr) return {};
  return {range.first, static_cast<std::size_t>(range.afterLast - range.first)};
}

}  // namespace

std::optional<MaxCpc> ParseMaxCpc(std::string_view text) {
  MaxCpc bids;
  if (IsAmount(text)) {
    bids.broad = bids.phrase = bids.exact = std::string(text);
    return bids;
  }
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view pair = text.substr(start, comma - start);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string* slot = SlotNamed(bids, pair.substr(0, equals));
    const std::string_view amount = pair.substr(equals + 1);
    if (slot == nullptr || !slot->empty() || !IsAmount(amount)) return std::nullopt;
    *slot = std::string(amount);
    start = comma + 1;
  }
  return bids;
}

std::string FillFinalUrl(std::string_view urlTemplate, std::string_view keyword,
                         std::string_view word, std::string_view match) {
  // The values are percent-encoded, so no value can hold a placeholder.
  std::string url(urlTemplate);
  std::string filled;
  for (const auto& [placeholder, value] :
       {std::pair{kKeywordPlaceholder, keyword}, std::pair{kWordPlaceholder, word},
        std::pair{kMatchPlaceholder, match}}) {
    ReplaceAll(url, placeholder, Escaped(value), filled);
    url.swap(filled);
  }
  return url;
}

std::string ShortestFinalUrl(std::string_view urlTemplate) {
  return FillFinalUrl(urlTemplate, "", "", MatchTypeName(MatchType::Exact));
}

bool IsFinalUrlTemplate(std::string_view urlTemplate) {
  const std::string url = FillFinalUrl(urlTemplate, "keyword", "word", "Exact");
  UriUriA uri;
  const char* errorAt = nullptr;
  if (uriParseSingleUriExA(&uri, url.data(), url.data() + url.size(), &errorAt) != URI_SUCCESS) {
    return false;
  }
  const bool absolute = IsHttpScheme(Range(uri.scheme)) && !Range(uri.hostText).empty();
  uriFreeUriMembersA(&uri);
  return absolute;
}

std::array<std::string_view, 2> OriginLabelNames(const LineOrigin& origin) {
  std::array<std::string_view, 2> names{};
  switch (origin.side) {
    case AffixSide::Before:
      names[0] = "prefix";
      break;
    case AffixSide::After:
      names[0] = "append";
      break;
    case AffixSide::None:
      names[0] = "seed";
      break;
  }
  switch (origin.kind) {
    case LineKind::Substitution:
      names[1] = "substitution";
      break;
    case LineKind::Misspelling:
      names[1] = "misspelling";
      break;
    case LineKind::Typo:
      names[1] = "typo";
      break;
    case LineKind::AsBuilt:
      break;
  }
  return names;
}

std::string OriginLabels(const LineOrigin& origin) {
  const std::array<std::string_view, 2> names = OriginLabelNames(origin);
  std::string labels(names[0]);
  if (!names[1].empty()) labels.append(";").append(names[1]);
  return labels;
}

}  // namespace tamberlo::platforms
