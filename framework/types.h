#pragma once

// The small values the dialog code speaks in: colours, icons, dialog results,
// message box styles and the notifications of the message map.

#include <cstdint>

namespace tamberlo::framework {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend constexpr bool operator==(Colour, Colour) = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};

// An icon of the program's resources by its number; 0 is none. See
// CWinApp::LoadIcon.
struct IconId {
  int id = 0;

  explicit constexpr operator bool() const { return id != 0; }
};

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
  CBN_SELCHANGE,   // the user chose an item of a drop-down
};

}  // namespace tamberlo::framework
