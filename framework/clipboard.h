#pragma once

// The system clipboard, plain UTF-8 text only.

#include <memory>
#include <string>
#include <string_view>

namespace tamberlo::framework {

// Offers `text` as plain UTF-8 text, served from this very buffer (a list of
// hundreds of megabytes is never copied), and checks that the clipboard now
// holds it (and, where the platform can tell, that we own it). Returns false
// when the clipboard did not take it; the clipboard is then as it was.
bool SetClipboardText(std::shared_ptr<const std::string> text);

// Test seam: while set, SetClipboardText offers nothing, as a clipboard that
// refuses the data would.
void SetClipboardRefusesForTesting(bool refuses);
// Test seam: while set, SetClipboardText throws std::bad_alloc, as a copy
// that finds no memory would.
void SetClipboardRunsOutOfMemoryForTesting(bool runsOut);

// True while the text that SetClipboardText put on the clipboard is still
// ours, on a platform whose clipboard outlives us only through a hand-off.
bool OwnsClipboardText();
// The text we own on the clipboard, or null.
std::shared_ptr<const std::string> OwnedClipboardText();

// Takes our text off the clipboard if it is still there, so that its memory
// can go; another program's clipboard content is left alone.
void ReleaseClipboardText();

}  // namespace tamberlo::framework
