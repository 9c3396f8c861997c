#pragma once

// The texts the dialog itself shows about a list; the engine's are in
// engine/messages.h.

#include <string_view>

namespace tamberlo {

// With the information icon, once the list is on the clipboard. "Windows
// Clipboard" is what users have always read; keep it.
inline constexpr std::string_view kListCreatedMessage =
    "New list has been created and copied to the Windows Clipboard";

// After the success message, once, on a Wayland desktop where the list can
// stay on the clipboard only while Tamberlo runs (no data-control protocol:
// GNOME's own Wayland session, weston). GNOME keeps the first 4,194,304
// bytes of a longer list after its owner exits, cut wherever they end.
inline constexpr std::string_view kListLeavesWithUsNote =
    "This desktop keeps the list on the clipboard only while Tamberlo runs: paste it before you "
    "close Tamberlo. Afterwards the clipboard holds nothing, or only the first 4.2 MB of a longer "
    "list. To keep the whole list after Tamberlo closes, start Tamberlo on an X display "
    "(QT_QPA_PLATFORM=xcb).";

// Shown instead of the success message when the clipboard did not take the
// list.
inline constexpr std::string_view kUnableToCopyMessage = "Unable to copy the list to the clipboard";

}  // namespace tamberlo
