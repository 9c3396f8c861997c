#pragma once

// The texts of the Export dialog.

#include <string>
#include <string_view>

#include "platforms/export.h"

namespace tamberlo {

// With the stop icon, when Save is pressed for an editor file without both names.
inline constexpr std::string_view kExportNamesMissingMessage =
    "Google Ads Editor and Microsoft Advertising files need a campaign and an ad group";

// With the stop icon: the file's path, then the system's reason.
//   ("/tmp/k.csv", "Permission denied")
//       ->  "Unable to write file: /tmp/k.csv\n\nPermission denied"
std::string UnableToWriteMessage(std::string_view path, std::string_view reason);

// With the information icon, once the file is written: how many keywords it
// holds and, per reason, how many were removed.
//   (12 written, one duplicate, "/tmp/k.csv")
//       ->  "12 keywords written to /tmp/k.csv\n\nRemoved 1 keyword: duplicate"
std::string ExportDoneMessage(const platforms::ExportResult& result, std::string_view path);

}  // namespace tamberlo
