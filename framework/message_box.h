#pragma once

// Message boxes, modal over the active dialog, captioned with the
// application's name and set in the dialog font.

#include <string_view>

namespace tamberlo::framework {

// `type` is MB_OK or MB_YESNOCANCEL combined with MB_ICONHAND,
// MB_ICONINFORMATION or MB_ICONQUESTION. Returns IDOK, IDYES, IDNO or
// IDCANCEL. A Yes/No/Cancel box has Yes as its default button; Esc and the
// close box answer Cancel.
int AfxMessageBox(std::string_view text, unsigned type);

enum class MessageBoxKind { Error, Information, Question };

}  // namespace tamberlo::framework
