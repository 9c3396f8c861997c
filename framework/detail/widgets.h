#pragma once

// Framework-internal helpers shared by the wrappers and the dialog.

#include <QFont>
#include <QIcon>
#include <QPalette>
#include <string>
#include <string_view>

#include "framework/types.h"

class QDialog;
class QWidget;

namespace tamberlo::framework::detail {

// Text of any control or window, as UTF-8 with CR LF line ends.
void SetWidgetText(QWidget& widget, std::string_view text);
std::string WidgetText(const QWidget& widget);

// The font a template's face and size stand for on Linux: the Windows dialog
// faces become Liberation Sans.
QFont DialogFont(std::string_view face, int pointSize);

QIcon IconFor(IconId icon);

// The style of our windows: Fusion, whatever the desktop's style. Other styles
// draw larger controls or wider frames, and the template's pixel layout
// holds only for one whose controls fit their rectangles. Set once for the
// whole program, before the first window.
void UseDialogStyle();

// Light colours of our own for the dialog, not the desktop theme's (Fusion
// takes a dark theme's): the colour handler paints some parts and the style
// the rest, and a dark theme's light text or dark button face must not meet
// a white background.
QPalette DialogPalette();

// Runs `dialog` modally with the arrow cursor over it and returns what exec
// does: a busy cursor belongs to the window behind, and a box or a file
// dialog wants an answer.
int ExecAsking(QDialog& dialog);

}  // namespace tamberlo::framework::detail
