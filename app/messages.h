#pragma once

// The texts the dialog itself shows about a list; the engine's are in
// engine/messages.h.

#include <string_view>

namespace tamberlo {

// With the information icon, once the list is on the clipboard. "Windows
// Clipboard" is what users have always read; keep it.
inline constexpr std::string_view kListCreatedMessage =
    "New list has been created and copied to the Windows Clipboard";

// Shown instead of the success message when the clipboard did not take the
// list.
inline constexpr std::string_view kUnableToCopyMessage = "Unable to copy the list to the clipboard";

}  // namespace tamberlo
