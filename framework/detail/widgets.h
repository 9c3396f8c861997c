#pragma once

// Framework-internal helpers shared by the wrappers and the dialog.

#include <QFont>
#include <QIcon>
#include <string>
#include <string_view>

#include "framework/types.h"

class QWidget;

namespace tamberlo::framework::detail {

// Text of any control or window, as UTF-8 with CR LF line ends.
void SetWidgetText(QWidget& widget, std::string_view text);
std::string WidgetText(const QWidget& widget);

// The font a template's face and size stand for on Linux: the Windows dialog
// faces become Liberation Sans.
QFont DialogFont(std::string_view face, int pointSize);

QIcon IconFor(HICON icon);

// Empty when a display can be reached; otherwise why not, for one line.
// Points Qt at X11 unless the user chose a platform, since the clipboard
// hand-off is X11's.
std::string PrepareDisplay();

}  // namespace tamberlo::framework::detail
