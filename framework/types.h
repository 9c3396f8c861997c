#pragma once

// The handful of Windows-style values the dialog code speaks in: colours,
// dialog results, message box styles and notification headers.

#include <cstdint>

namespace tamberlo::framework {

using COLORREF = std::uint32_t;

// 0x00BBGGRR, as Windows packs it.
constexpr COLORREF RGB(int red, int green, int blue) {
  return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8) |
         (static_cast<COLORREF>(blue & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF color) { return static_cast<int>(color & 0xFF); }
constexpr int GetGValue(COLORREF color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF color) { return static_cast<int>((color >> 16) & 0xFF); }

using LRESULT = long;

// Dialog results and message box answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message box buttons and icons; combine one of each.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// Notification codes a control sends to its dialog.
enum Notification : unsigned {
  BN_CLICKED = 0,  // push button or check box clicked
  TCN_SELCHANGE,   // the user selected another tab
};

// Header of a notification: which control sent which code.
struct NMHDR {
  int idFrom = 0;
  unsigned code = 0;
};

// An icon from the program's resources; see CWinApp::LoadIcon.
struct IconResource {
  int id = 0;
};
using HICON = const IconResource*;

}  // namespace tamberlo::framework
