#pragma once

// A finished list made ready for an ad platform: keywords it would reject,
// repeats and unusable negatives removed, written as a list or an editor file.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platforms/keyword_line.h"
#include "platforms/keyword_rules.h"

namespace tamberlo::platforms {

enum class ExportFormat { KeywordList, GoogleAdsEditor, MicrosoftAdvertising };

// The platform an editor file is for; none for the keyword list.
std::optional<Platform> PlatformOf(ExportFormat format);

struct ExportOptions {
  ExportFormat format = ExportFormat::KeywordList;
  std::string campaign{};  // the editor formats need both names
  std::string adGroup{};
  // Remove the keywords this platform rejects.
  std::optional<Platform> check{};
  bool removeDuplicates = false;
  bool negative = false;  // every keyword as a negative of its match type
  std::string_view lineEnd = "\r\n";
  // Bytes the export may take beside the list, 0 for no limit. An export that
  // might not fit throws std::bad_alloc before anything is written, as the
  // engine refuses a list: an overcommitting system would kill us later.
  std::size_t memoryBudget = 0;
};

// False when the options ask nothing of the keywords: a keyword list with no
// check, no duplicates removed and no negatives. ExportList then gives the
// list's own lines joined by `lineEnd`, so a caller may keep the list as it is.
bool ChangesTheList(const ExportOptions& options);

// Why a keyword was left out, in the order the reasons are tried.
enum class DropReason {
  Empty,
  TooLong,
  TooManyWords,
  CharacterNotAccepted,
  CharacterMayNotBeAccepted,  // outside the only characters the platform lists
  BroadMatchModifier,         // "+word", retired by Google Ads
  BroadNegative,              // Microsoft Advertising takes phrase and exact negatives only
  Duplicate,
};
inline constexpr std::size_t kDropReasonCount = 8;

// A short lower-case phrase: "too long", "duplicate", ...
std::string_view DropReasonText(DropReason reason);

struct ExportResult {
  std::size_t written = 0;
  std::array<std::size_t, kDropReasonCount> dropped{};  // by DropReason

  std::size_t DroppedCount(DropReason reason) const {
    return dropped[static_cast<std::size_t>(reason)];
  }
  std::size_t DroppedTotal() const;
};

// Writes `list` (lines in the list's own notation) into `out` in the chosen
// format. Broad negatives are left out whenever the target is Microsoft
// Advertising: its bulk file, or a keyword list checked against it. With
// `rejected`, every keyword left out gets a line "text TAB match type TAB
// reason" there, after a header line, LF-terminated.
//   "a\r\nA\r\n[a]", removeDuplicates  ->  out "a\r\n[a]", written 2, 1 duplicate
//   "a\r\n\"b\"", GoogleAdsEditor, campaign "C", ad group "G"
//       ->  "Campaign,Ad group,Keyword,Criterion Type\r\nC,G,a,Broad\r\nC,G,b,Phrase\r\n"
ExportResult ExportList(std::string_view list, const ExportOptions& options, std::string& out,
                        std::string* rejected = nullptr);

}  // namespace tamberlo::platforms
