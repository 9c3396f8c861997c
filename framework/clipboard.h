#pragma once

// The system clipboard, plain UTF-8 text only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tamberlo::framework {

// Offers `text` as plain UTF-8 text through Qt's clipboard, served from this
// very buffer, and checks that the clipboard now holds it (and, where the
// platform can tell, that we own it). Returns false when the clipboard did
// not take it; the clipboard is then as it was. For small texts, such as an
// edit control's selection; a list goes through PutListOnClipboard.
bool SetClipboardText(std::shared_ptr<const std::string> text);

// Test seam: while set, the clipboard takes nothing, as one that refuses the
// data would.
void SetClipboardRefusesForTesting(bool refuses);
// Test seam: while set, putting a text on the clipboard throws
// std::bad_alloc, as a copy that finds no memory would.
void SetClipboardRunsOutOfMemoryForTesting(bool runsOut);

// Test seam: while set, a list is put on the clipboard as on a Wayland
// compositor without data-control: Qt's clipboard serves it, and
// ClipboardListLeavesWithUs says so.
void SetClipboardKeepsListOnlyWhileRunningForTesting(bool onlyWhileRunning);

// When the user asked for a list, in the display server's time: a copy that
// another program makes after it is newer than the list and is kept.
struct ClipboardMoment {
  std::uint32_t serverTime = 0;  // 0: unknown, the list is put on as of its arrival
};
ClipboardMoment ClipboardMomentNow();

// Puts the list behind `list` (a sealed memfd, see os::ListPages::Seal; the
// descriptor stays the caller's) on the clipboard as plain UTF-8 text. On
// X11, tamberlo-clipboard, started from our own directory with the
// descriptor, serves it from then on, while we
// run and after we exit, until another program copies; this process keeps
// no copy. On Wayland it does the same through the compositor's
// data-control protocol where there is one; on a compositor without it, or
// where the helper cannot start there, we offer a read-only mapping of the
// list as our own selection while we run, each paste written from a thread
// of ours without blocking. Where the helper cannot start on X11 (or on a
// platform it does not serve), or our own selection cannot be set up, Qt's
// clipboard serves the mapping while we run; a failed helper and a failed
// selection of our own are each said once on standard error.
// Returns false when the clipboard did not take the list: another program
// copied after `askedAt`, and its copy stays.
//   PutListOnClipboard(sealed.get(), moment)  ->  true; xclip -o gives the list
bool PutListOnClipboard(int list, ClipboardMoment askedAt);

// The bytes of the list that PutListOnClipboard put on the clipboard and that
// TakeListOffClipboard would free; 0 once it is gone. A list that
// tamberlo-clipboard is still writing to a Wayland reader is not counted:
// it stays in memory until that reader has all of it.
std::size_t ClipboardListBytes();

// Whether the list now on the clipboard goes when we exit because the
// Wayland compositor lets no program without a window keep it (it offers no
// data-control protocol: GNOME's mutter, weston), so that Qt's clipboard
// serves it while we run. False on X11, where the helper keeps it.
//   PutListOnClipboard(sealed.get(), moment); ClipboardListLeavesWithUs()  ->  true on mutter
bool ClipboardListLeavesWithUs();

// Ends our list on the clipboard so that its memory goes before the next is
// made: the helper serving it is ended and waited for (a reader part-way
// through a transfer gets no end of it, so it takes nothing rather than a
// part), and Qt's clipboard drops it if it still holds it. Another
// program's clipboard content is left alone.
void TakeListOffClipboard();

}  // namespace tamberlo::framework
