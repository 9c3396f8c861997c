#pragma once

// Choosing the Qt platform before Qt starts, so that a display that cannot be
// reached, or a platform plugin that is not installed, ends the program with
// a message instead of Qt's abort.

#include <string>

namespace tamberlo::framework::detail {

// Empty when a display can be reached; otherwise why not, for one line.
// Without a platform chosen by the user (QT_QPA_PLATFORM) it tries X11 and
// then Wayland and points Qt at the first one that can start: X11 first,
// since the list outlives Tamberlo only through the X11 clipboard helper.
// The user's own list ("wayland;xcb") is tried in its order, and left as it
// is. A display that answers but whose Qt plugin is missing is a reason:
//   no DISPLAY, WAYLAND_DISPLAY=wayland-1 up, no qt6-wayland ->
//   "DISPLAY is not set; Qt's "wayland" platform plugin is not installed
//   (Debian package qt6-wayland)"
std::string PrepareDisplay();

// While one of these lives, a fatal Qt message (a platform plugin that is
// found but cannot start) prints one line after Qt's own and ends the program
// with status 1 instead of aborting it. Hold one only around the
// construction of the application object.
class PlatformStartGuard {
 public:
  explicit PlatformStartGuard(const char* programName);
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace tamberlo::framework::detail
