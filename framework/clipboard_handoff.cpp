#include "framework/clipboard_handoff.h"

namespace tamberlo::framework {

// Placeholder until the helper program exists.
bool HandOffClipboardText(const std::string& /*text*/) { return false; }

}  // namespace tamberlo::framework
