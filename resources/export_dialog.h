#pragma once

// The Export dialog, opened by the main dialog's "Export..." button, as data.

#include <array>
#include <string_view>

#include "framework/dialog_template.h"
#include "resources/control_ids.h"

namespace tamberlo {

// The "Format" drop-down: the titles of platforms::kExportFormats, in order
// (the Export dialog checks that they agree).
inline constexpr std::array<std::string_view, 3> kExportFormatItems = {
    "Keyword list", "Google Ads Editor", "Microsoft Advertising"};

// The "Ad groups" drop-down; the Export dialog maps each to a grouping.
inline constexpr std::array<std::string_view, 5> kAdGroupingItems = {
    "One ad group", "One per keyword", "One per word", "One per match type",
    "One per word and match type"};

const framework::DialogTemplate& ExportDialogTemplate();

}  // namespace tamberlo
