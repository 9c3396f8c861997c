#pragma once

// Message boxes, modal over the active dialog, captioned with the
// application's name and set in the dialog font.

#include <functional>
#include <string>
#include <string_view>

namespace tamberlo::framework {

// `type` is MB_OK or MB_YESNOCANCEL combined with MB_ICONHAND,
// MB_ICONINFORMATION or MB_ICONQUESTION. Returns IDOK, IDYES, IDNO or
// IDCANCEL. A Yes/No/Cancel box has Yes as its default button; Esc and the
// close box answer Cancel.
int AfxMessageBox(std::string_view text, unsigned type);

enum class MessageBoxKind { Error, Information, Question };

struct MessageBoxPrompt {
  MessageBoxKind kind = MessageBoxKind::Error;
  std::string text;
};

// Test seam: while a handler is set, every message box goes to it instead of
// the screen, and its return value is the answer. An empty handler restores
// the real boxes.
using MessageBoxHandler = std::function<int(const MessageBoxPrompt&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace tamberlo::framework
