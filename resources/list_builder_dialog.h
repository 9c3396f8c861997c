#pragma once

// Dialog template 102, the Tamberlo main dialog, as data.

#include <array>
#include <string_view>

#include "framework/dialog_template.h"

namespace tamberlo {

// The "Prefix/Append" drop-down, in AffixMode order.
inline constexpr std::array<std::string_view, 3> kAffixModeItems = {"Prefix only", "Append only",
                                                                    "Prefix and Append"};

// The "Keyboard" drop-down, in KeyboardLayout order.
inline constexpr std::array<std::string_view, 5> kKeyboardItems = {
    "US QWERTY", "UK QWERTY", "German QWERTZ", "French AZERTY", "Spanish QWERTY"};

const framework::DialogTemplate& ListBuilderDialogTemplate();

}  // namespace tamberlo
