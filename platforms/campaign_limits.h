#pragma once

// What the ad platforms allow of a campaign beside its keywords' texts: the
// names, the size of an ad group and of a Microsoft Advertising bulk file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platforms/platform_rules.h"

namespace tamberlo::platforms {

// Positive keywords in one ad group, on both platforms:
// - Google Ads Help, "About your Google Ads account limits": 20,000 ad group
//   targeting items (keywords among them) per ad group.
// - Microsoft Advertising, "Entity Limits" (guides/entity-hierarchy-limits),
//   Keywords: "Each ad group can contain 20,000 keywords."
// Negatives do not count: Microsoft's Negative Keywords have a limit of their
// own ("Each ad group or campaign can contain up to 20,000 negative
// keywords"), and Google's targeting items name keywords, placements and
// audience lists, not negatives. An ad group's negatives apply to all of it,
// so each part of a split one has them all.
inline constexpr std::size_t kKeywordsPerAdGroup = 20'000;

// Negative keywords in one ad group, and in one campaign, on Microsoft
// Advertising: "Entity Limits" (guides/entity-hierarchy-limits), Negative
// Keywords: "Each ad group or campaign can contain up to 20,000 negative
// keywords". A split ad group's parts each have all of its negatives, so
// splitting cannot help; an export with more stops (NegativesProblem).
// Google Ads documents no such limit of its own for these.
inline constexpr std::size_t kMicrosoftNegativesPerAdGroupOrCampaign = 20'000;

// Microsoft Advertising, "Bulk Download and Upload" (guides/bulk-download-
// upload), Bulk Upload: "The file size limit for upload in production is
// 100MB and up to 4 million rows." The rows count the header and the Format
// Version record; 100MB is read as 100,000,000 bytes, the smaller reading.
inline constexpr std::size_t kBulkFileRows = 4'000'000;
inline constexpr std::size_t kBulkFileBytes = 100'000'000;

// Names: the longest campaign and ad group names are in each platform's
// rules table (platforms/platform_rules.h, with their sources). Both platforms
// refuse control characters in names (the Google Ads API: no NUL, LF or CR);
// a tab or line break in a name is never what the user meant, so any C0 or C1
// control character is refused.

// A keyword's final URL, its scheme counted:
// - Google Ads API, "System Limits" (best-practices/system-limits), Criterion:
//   "Final URL length" 2,047 bytes, "The protocol prefix (such as "http://")
//   is counted towards this limit."
// - Microsoft Advertising, "Keyword Record - Bulk" (bulk-service/keyword),
//   Final Url: "The length of the URL is limited to 2,048 characters. The HTTP
//   or HTTPS protocol string does count towards the 2,048 character limit."
inline constexpr std::size_t kGoogleFinalUrlBytes = 2'047;
inline constexpr std::size_t kMicrosoftFinalUrlCharacters = 2'048;

// Microsoft Advertising's Final Url field (the same record and section):
// "Each URL is delimited by a semicolon and space ("; ")", so a URL with
// "; " is read as two, and "Usage of '{' and '}' is only allowed to
// delineate tags, for example "{lpurl}"". {lpurl} names the final URL in a
// tracking template, and custom parameters ({_name}) need values in fields
// this file does not write, so a brace left once the placeholders are filled
// is refused (a URL parser refuses it on both platforms anyway).
enum class FinalUrlFault { TooLong, TwoUrls, Brace };

// A filled final URL the platform would refuse, and the ad group of the
// keyword it was made for.
struct FinalUrlProblem {
  std::string adGroup;
  std::string url;
  std::size_t limit = 0;
  bool bytes = false;  // the limit counts bytes, else characters
  FinalUrlFault fault = FinalUrlFault::TooLong;
};

// The problem with `url` as a final URL on `platform`, if any.
//   (2,049 characters, "Boston", MicrosoftAdvertising)  ->  {"Boston", url, 2048}
std::optional<FinalUrlProblem> CheckFinalUrl(std::string_view url, std::string_view adGroup,
                                             Platform platform);

// For a message; a long URL is cut short.
//   ->  "final URL 'https://example.com/aaaa...' of ad group 'Boston' is longer
//        than the 2,048 characters Microsoft Advertising accepts"
//   ->  "final URL 'https://a.com/; https://b.com/' of ad group 'Boston' has
//        "; ", which Microsoft Advertising reads as the start of another URL"
std::string FinalUrlProblemText(const FinalUrlProblem& problem, Platform platform);

// More negatives in an ad group, or in the campaign (`adGroup` empty), than
// the platform takes.
struct NegativesProblem {
  std::string adGroup;
  std::size_t limit = 0;
};

// For a message.
//   {"Boston", 20000}  ->  "ad group 'Boston' has more than the 20,000 negative
//                           keywords Microsoft Advertising accepts in an ad group"
std::string NegativesProblemText(const NegativesProblem& problem, std::string_view campaign,
                                 Platform platform);

enum class NameKind { Campaign, AdGroup };

// A campaign or ad group name the platform would refuse.
struct NameProblem {
  NameKind kind = NameKind::Campaign;
  std::string name;
  std::size_t limit = 0;          // the platform's longest name of this kind
  bool controlCharacter = false;  // else: too long
};

// The problem with `name` as a name of that kind on `platform`, if any.
//   (AdGroup, 257 times "a", MicrosoftAdvertising)  ->  too long, limit 256
//   (Campaign, "Hotels\tUS", GoogleAds)             ->  control character
std::optional<NameProblem> CheckName(NameKind kind, std::string_view name, Platform platform);

// For a message; control characters shown as \t, \n, \r or \xNN.
//   {AdGroup, "Boston\n", 256, control}, MicrosoftAdvertising
//       ->  "ad group name 'Boston\n' has a control character, which Microsoft
//            Advertising does not accept"
std::string NameProblemText(const NameProblem& problem, Platform platform);

}  // namespace tamberlo::platforms
