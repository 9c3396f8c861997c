#pragma once

#include <string_view>

namespace tamberlo::framework {

// X11 drops a clipboard's content when its owner exits. Called as the program
// ends while it still owns the clipboard (and before QGuiApplication goes):
// starts the tamberlo-clipboard helper from the directory of the running
// executable, detached, hands it `text` through a pipe, and waits (a few
// seconds at most) until the helper owns the clipboard. The helper then
// serves the text until another program takes the clipboard. It takes over
// only a whole text, and only from our own window while that still owns the
// clipboard, so a copy made by another program meanwhile stays.
// Returns false, with no helper left running, when the platform is not X11
// (xcb), the helper is missing, or it did not take the clipboard in time.
bool HandOffClipboardText(std::string_view text);

}  // namespace tamberlo::framework
