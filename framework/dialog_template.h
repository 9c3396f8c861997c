#pragma once

// A dialog described as data: caption, font, size and every control in tab
// order, all in dialog units. CDialog builds its window from one of these.

#include <span>
#include <string_view>

namespace tamberlo::framework {

// What the framework makes of a control beyond its kind. A Windows resource
// script would say WS_VISIBLE, WS_TABSTOP, WS_BORDER, ES_MULTILINE,
// WS_VSCROLL and BS_DEFPUSHBUTTON; the other styles of a script have no
// meaning here and no place.
struct ControlFlags {
  bool tabStop = false;         // Tab reaches it; otherwise only a click
  bool border = false;          // edits
  bool multiLine = false;       // edits: several lines, Enter a line break
  bool verticalScroll = false;  // multi-line edits: the scroll bar always shown
  bool defaultButton = false;   // push buttons: Enter presses it wherever the focus
};

// The frame of a dialog window. It always has a caption and a close box.
struct WindowFlags {
  bool minimizeBox = false;
  bool maximizeBox = false;
  bool resizable = false;
  bool taskbarEntry = false;  // a window of its own on the taskbar, not a child box
};

enum class ControlKind { PushButton, Edit, CheckBox, ComboBox, Static, TabControl };

// Position and size in dialog units.
struct DialogRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

inline constexpr int IDC_STATIC = -1;

struct ControlTemplate {
  int id = IDC_STATIC;
  ControlKind kind = ControlKind::Static;
  std::string_view text;
  DialogRect rect;
  ControlFlags flags;
  // The widget's object name, so tests and accessibility tools can find it.
  std::string_view name;
  // Initial items of a drop-down, in order.
  std::span<const std::string_view> items;
};

struct DialogTemplate {
  int id = 0;
  std::string_view caption;
  std::string_view fontFace;
  int fontPointSize = 8;
  DialogRect rect;  // the client area
  WindowFlags flags;
  std::span<const ControlTemplate> controls;  // in tab order
};

}  // namespace tamberlo::framework
