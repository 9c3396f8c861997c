#pragma once

// tamberlo-clipboard as the dialog sees it: started with a sealed list,
// asked whether it took the clipboard, ended for the next list.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tamberlo::framework::detail {

enum class HelperStart {
  kServing,        // it owns the clipboard and serves the list
  kNewerCopy,      // another program copied after the moment given; its copy stays
  kNoDataControl,  // the Wayland compositor lets no program without a window own the clipboard
  kMissing,        // no tamberlo-clipboard beside our executable
  kFailed,         // it could not start, or did not take the clipboard in time
};

// The display the helper serves: the one the dialog runs on.
enum class HelperDisplay { kX11, kWayland };

class ClipboardHelper {
 public:
  ClipboardHelper() = default;
  // The helper outlives us on purpose: it keeps the list after we exit.
  ~ClipboardHelper() = default;
  ClipboardHelper(const ClipboardHelper&) = delete;
  ClipboardHelper& operator=(const ClipboardHelper&) = delete;

  // Starts tamberlo-clipboard on the sealed list `listFd` (inherited, not
  // copied), on `display`, to take the clipboard as of `serverTime` (X11;
  // 0: as of now), and waits a few seconds at most for its answer. A helper
  // that does not answer in time is ended. Ends the previous helper first.
  HelperStart Start(int listFd, std::uint32_t serverTime, HelperDisplay display);

  // The size of the list that End would free: the one the helper we started
  // serves, unless it is on Wayland and part-way through a transfer (it then
  // finishes it first, and the list stays in memory until it has).
  std::size_t ListBytes();

  // Ends the helper we started. On X11 it goes at once and is waited for, so
  // that the list it mapped is freed (a reader part-way through an INCR
  // transfer never sees its end and takes nothing). On Wayland a reader sees
  // only the end of its pipe, so the helper stops offering the list but
  // finishes the transfers under way: it is waited for only briefly, and
  // one still writing is left to finish on its own.
  void End();

 private:
  // Reaps `pid` from the event loop as soon as it ends, so that a helper
  // that ends on its own or finishes a paste is never left a zombie; where
  // there is no event loop or pidfd, it is reaped at the next call here.
  void WatchExit(pid_t pid);

  pid_t pid_ = -1;
  std::size_t bytes_ = 0;
  HelperDisplay display_ = HelperDisplay::kX11;
};

// The X server's time now, from a property change on a window of our own;
// 0 when there is no X display.
std::uint32_t X11ServerTime();

}  // namespace tamberlo::framework::detail
