#pragma once

// The list on a Wayland compositor's clipboard, through its data-control
// protocol (wlr-data-control-unstable-v1, which sway and other wlroots
// compositors and kwin offer): a privileged client may set the selection
// without a window or an input event, and keeps it after Tamberlo exits.

#include <memory>
#include <string_view>

namespace tamberlo::clipboard_helper {

class WaylandSelectionServer {
 public:
  enum class Connect {
    kConnected,
    kNoCompositor,   // no Wayland display to connect to
    kNoDataControl,  // the compositor offers no data-control protocol, or no seat
  };

  // Serves `text`, which must outlive the server, on the display that
  // WAYLAND_DISPLAY (or WAYLAND_SOCKET) names.
  //   WaylandSelectionServer server(list.Text());
  //   if (server.Open() == kConnected && server.TakeSelection()) server.Run(stopFd);
  explicit WaylandSelectionServer(std::string_view text);
  ~WaylandSelectionServer();
  WaylandSelectionServer(const WaylandSelectionServer&) = delete;
  WaylandSelectionServer& operator=(const WaylandSelectionServer&) = delete;

  Connect Open();

  // Offers the text as the seat's selection: text/plain;charset=utf-8,
  // text/plain and UTF8_STRING as they are, STRING and TEXT as Latin-1.
  // True once the compositor has it and no other copy has replaced it.
  bool TakeSelection();

  // Serves readers until the selection goes to another program, the
  // compositor goes away or `stopFd` (a signalfd) becomes readable; then
  // offers no more but finishes every transfer under way, since a reader
  // sees only the end of its pipe and would take a cut list as whole.
  // Returns true unless the compositor connection broke.
  bool Run(int stopFd);

  // Public for the protocol's callbacks, which live in the source file.
  struct State;  // the compositor's objects and the transfers under way

 private:
  void StopOffering();
  bool PrepareRead();
  bool DispatchPending();

  std::unique_ptr<State> state_;
  bool brokenConnection_ = false;
};

}  // namespace tamberlo::clipboard_helper
