#pragma once

// The system clipboard, plain UTF-8 text only.

#include <string>
#include <string_view>

namespace tamberlo::framework {

// Offers `text` as plain UTF-8 text and checks that the clipboard now holds
// exactly it (and, where the platform can tell, that we own it). Returns false
// when the clipboard did not take it.
bool SetClipboardText(std::string_view text);

// Test seam: while set, SetClipboardText offers nothing, as a clipboard that
// refuses the data would.
void SetClipboardRefusesForTesting(bool refuses);

// True while the text that SetClipboardText put on the clipboard is still
// ours, on a platform whose clipboard outlives us only through a hand-off.
bool OwnsClipboardText();
// The text we own on the clipboard, or empty.
std::string OwnedClipboardText();

}  // namespace tamberlo::framework
