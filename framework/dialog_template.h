#pragma once

// A dialog described as data: caption, font, size and every control in tab
// order, all in dialog units. CDialog builds its window from one of these.

#include <span>
#include <string_view>

namespace tamberlo::framework {

// Window and control styles. The bit values are our own; the names say what a
// Windows resource script would have said.
enum Style : unsigned {
  WS_POPUP = 1u << 0,
  WS_VISIBLE = 1u << 1,
  WS_CAPTION = 1u << 2,
  WS_SYSMENU = 1u << 3,
  WS_MINIMIZEBOX = 1u << 4,
  WS_MAXIMIZEBOX = 1u << 5,
  WS_THICKFRAME = 1u << 6,
  DS_MODALFRAME = 1u << 7,
  DS_SETFONT = 1u << 8,
  WS_TABSTOP = 1u << 9,
  WS_GROUP = 1u << 10,
  WS_BORDER = 1u << 11,
  WS_VSCROLL = 1u << 12,
  WS_HSCROLL = 1u << 13,
  ES_MULTILINE = 1u << 14,
  ES_WANTRETURN = 1u << 15,
  ES_AUTOHSCROLL = 1u << 16,
  BS_PUSHBUTTON = 1u << 17,
  BS_DEFPUSHBUTTON = 1u << 18,
  BS_AUTOCHECKBOX = 1u << 19,
  CBS_DROPDOWNLIST = 1u << 20,
  CBS_SORT = 1u << 21,
  TCS_SINGLELINE = 1u << 22,
  SS_LEFT = 1u << 23,
};

enum ExStyle : unsigned {
  WS_EX_APPWINDOW = 1u << 0,  // own taskbar entry
};

constexpr unsigned operator|(Style a, Style b) {
  return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr unsigned operator|(unsigned a, Style b) { return a | static_cast<unsigned>(b); }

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
  unsigned style = 0;  // without WS_VISIBLE the control is created hidden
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
  unsigned style = 0;
  unsigned exStyle = 0;
  std::span<const ControlTemplate> controls;  // in tab order
};

}  // namespace tamberlo::framework
