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

const framework::DialogTemplate& ExportDialogTemplate();

}  // namespace tamberlo
