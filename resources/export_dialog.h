#pragma once

// The Export dialog, opened by the main dialog's "Export..." button, as data.

#include <array>
#include <string_view>

#include "framework/dialog_template.h"

namespace tamberlo {

inline constexpr int IDD_EXPORT_DIALOG = 103;

inline constexpr int IDC_EXPORT_FORMAT = 1201;
inline constexpr int IDC_EXPORT_CAMPAIGN = 1202;
inline constexpr int IDC_EXPORT_AD_GROUP = 1203;
inline constexpr int IDC_EXPORT_REMOVE_REJECTED = 1204;
inline constexpr int IDC_EXPORT_REMOVE_DUPLICATES = 1205;
inline constexpr int IDC_EXPORT_NEGATIVE = 1206;
inline constexpr int IDC_EXPORT_SAVE = 1207;
inline constexpr int IDC_EXPORT_CANCEL = 1208;

// The "Format" drop-down, in platforms::ExportFormat order.
inline constexpr std::array<std::string_view, 3> kExportFormatItems = {
    "Keyword list", "Google Ads Editor", "Microsoft Advertising"};

const framework::DialogTemplate& ExportDialogTemplate();

}  // namespace tamberlo
