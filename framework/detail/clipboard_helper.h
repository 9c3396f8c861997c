#pragma once

// tamberlo-clipboard as the dialog sees it: started with a sealed list,
// asked whether it took the clipboard, ended for the next list.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tamberlo::framework::detail {

enum class HelperStart {
  kServing,    // it owns the clipboard and serves the list
  kNewerCopy,  // another program copied after the moment given; its copy stays
  kMissing,    // no tamberlo-clipboard beside our executable
  kFailed,     // it could not start, or did not take the clipboard in time
};

class ClipboardHelper {
 public:
  ClipboardHelper() = default;
  // The helper outlives us on purpose: it keeps the list after we exit.
  ~ClipboardHelper() = default;
  ClipboardHelper(const ClipboardHelper&) = delete;
  ClipboardHelper& operator=(const ClipboardHelper&) = delete;

  // Starts tamberlo-clipboard on the sealed list `listFd` (inherited, not
  // copied), to take the clipboard as of `serverTime` (0: as of now), and
  // waits a few seconds at most for its answer. A helper that does not
  // answer in time is ended. Ends the previous helper first.
  HelperStart Start(int listFd, std::uint32_t serverTime);

  // The size of the list the helper we started still serves (to the
  // clipboard or to a reader part-way through), or 0 once it has ended.
  std::size_t ListBytes();

  // Ends the helper we started and waits until it is gone, so that the list
  // it mapped is freed.
  void End();

 private:
  pid_t pid_ = -1;
  std::size_t bytes_ = 0;
};

// The X server's time now, from a property change on a window of our own;
// 0 when there is no X display.
std::uint32_t X11ServerTime();

}  // namespace tamberlo::framework::detail
