#pragma once

// The forms a list can be exported in, said once: tamberlo-cli's --format
// words, the Export dialog's drop-down and remembered setting, the file each
// is saved as and the platform it is for all come from kExportFormats.

#include <array>
#include <optional>
#include <string_view>

#include "platforms/keyword_rules.h"

namespace tamberlo::platforms {

enum class ExportFormat { KeywordList, GoogleAdsEditor, MicrosoftAdvertising };

struct ExportFormatEntry {
  ExportFormat format;
  // The --format word, also what the Export dialog remembers: "text".
  std::string_view name;
  // The Export dialog's drop-down item: "Keyword list".
  std::string_view title;
  // Whom an editor file is for; none for the list itself.
  std::optional<Platform> platform;
  std::string_view extension;
  std::string_view fileFilter;  // for the save dialog
};

// In ExportFormat order, which is also the drop-down's order.
inline constexpr std::array<ExportFormatEntry, 3> kExportFormats = {{
    {ExportFormat::KeywordList, "text", "Keyword list", std::nullopt, "txt",
     "Text files (*.txt)|*.txt|All files (*)|*||"},
    {ExportFormat::GoogleAdsEditor, "google-ads-editor", "Google Ads Editor", Platform::GoogleAds,
     "csv", "CSV files (*.csv)|*.csv|All files (*)|*||"},
    {ExportFormat::MicrosoftAdvertising, "microsoft-ads", "Microsoft Advertising",
     Platform::MicrosoftAdvertising, "csv", "CSV files (*.csv)|*.csv|All files (*)|*||"},
}};

constexpr bool FormatsInOrder() {
  for (std::size_t i = 0; i < kExportFormats.size(); ++i) {
    if (static_cast<std::size_t>(kExportFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(FormatsInOrder(), "kExportFormats is indexed by ExportFormat");

constexpr const ExportFormatEntry& FormatEntry(ExportFormat format) {
  return kExportFormats[static_cast<std::size_t>(format)];
}

// The format a --format word or a remembered setting names, if any.
//   "google-ads-editor"  ->  GoogleAdsEditor        "csv"  ->  none
constexpr std::optional<ExportFormat> FormatNamed(std::string_view name) {
  for (const ExportFormatEntry& entry : kExportFormats) {
    if (entry.name == name) return entry.format;
  }
  return std::nullopt;
}

// The platform an editor file is for; none for the keyword list.
constexpr std::optional<Platform> PlatformOf(ExportFormat format) {
  return FormatEntry(format).platform;
}

}  // namespace tamberlo::platforms
