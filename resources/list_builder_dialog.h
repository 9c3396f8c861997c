#pragma once

// Dialog template 102, the Tamberlo main dialog, as data.

#include <array>
#include <string_view>

#include "framework/dialog_template.h"

namespace tamberlo {

// The "Prefix/Append" drop-down, in AffixMode order.
inline constexpr std::array<std::string_view, 3> kAffixModeItems = {"Prefix only", "Append only",
                                                                    "Prefix and Append"};

const framework::DialogTemplate& ListBuilderDialogTemplate();

}  // namespace tamberlo
