#pragma once

// The texts of the Export dialog.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platforms/export.h"

namespace tamberlo {

// With the stop icon, when Save is pressed for an editor file without both names.
inline constexpr std::string_view kExportNamesMissingMessage =
    "Google Ads Editor and Microsoft Advertising files need a campaign and an ad group";

// With the stop icon, when Save is pressed with fields that cannot be used.
inline constexpr std::string_view kMaxCpcNotAnAmountMessage =
    "Max CPC must be an amount such as 1.20, or one per match type: "
    "exact=1.20,phrase=0.80,broad=0.50";
inline constexpr std::string_view kFinalUrlNotAbsoluteMessage =
    "The final URL must be an absolute http or https address, such as "
    "https://example.com/hotels/{word}";

// A text of platforms' (lower case, as tamberlo-cli prefixes it with its
// name) as the start of a message.
//   "labels for Microsoft Advertising are ..."  ->  "Labels for Microsoft Advertising are ..."
std::string Capitalized(std::string text);

// With the stop icon: the ad group name lacks the placeholder of the chosen
// ad groups, or has one of another.
//   {"{word}", missing}  ->  "The ad group name needs {word} for one ad group per word"
std::string AdGroupTemplateMessage(const platforms::PlaceholderProblem& problem);

// With the stop icon: the file's path, then the system's reason.
//   ("/tmp/k.csv", "Permission denied")
//       ->  "Unable to write file: /tmp/k.csv\n\nPermission denied"
std::string UnableToWriteMessage(std::string_view path, std::string_view reason);

// With the stop icon: a campaign or ad group name the platform refuses.
//   "Ad group name 'Boston\t' has a control character, which Microsoft
//    Advertising does not accept"
std::string NameNotAcceptedMessage(const platforms::NameProblem& problem,
                                   platforms::Platform platform);

// With the stop icon: a filled final URL over the platform's limit.
//   "Final URL 'https://example.com/...' of ad group 'Boston' is longer than
//    the 2,047 bytes Google Ads accepts"
std::string FinalUrlNotAcceptedMessage(const platforms::FinalUrlProblem& problem,
                                       platforms::Platform platform);

// With the information icon, once the files are written: how many keywords
// they hold, per reason how many were removed, and what was changed to fit
// the platform: the ad groups split at `keywordsPerAdGroup` are named by
// the result, the first of them when there is one.
//   (12 written, one duplicate, 20000, {"/tmp/k.csv"})
//       ->  "12 keywords written to /tmp/k.csv\n\nRemoved 1 keyword: duplicate"
//   (..., {"/tmp/k.csv", "/tmp/k-2.csv"})
//       ->  "... written to 2 files: /tmp/k.csv, /tmp/k-2.csv ..."
//   (2 ad groups split into 5, 20000, ...)  ->  "...\n2 ad groups split into 5 at 20,000 keywords"
std::string ExportDoneMessage(const platforms::ExportResult& result, std::size_t keywordsPerAdGroup,
                              std::span<const std::string> paths);

}  // namespace tamberlo
