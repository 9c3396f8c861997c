#pragma once

#include <string>

namespace tamberlo::framework {

// X11 drops a clipboard's content when its owner exits. Called as the program
// ends while it still owns the clipboard: hands `text` through a pipe to the
// tamberlo-clipboard helper beside the executable, which keeps serving it
// until another program takes the clipboard. Returns false if the helper
// could not be started.
bool HandOffClipboardText(const std::string& text);

}  // namespace tamberlo::framework
