#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tamberlo::clipboard_helper {

// Owns the X11 CLIPBOARD selection and serves one UTF-8 text until another
// program takes the selection. Targets: UTF8_STRING, "text/plain;charset=utf-8"
// and "text/plain" get the bytes as given; STRING and TEXT get them as Latin-1;
// TARGETS, TIMESTAMP and MULTIPLE as ICCCM asks. Texts larger than one request
// go out in INCR chunks.
//
//   SelectionServer server(conn, std::move(text));
//   if (server.TakeOwnership()) server.Run();  // returns once the selection is lost
class SelectionServer {
 public:
  SelectionServer(xcb_connection_t* conn, std::string text);
  ~SelectionServer();
  SelectionServer(const SelectionServer&) = delete;
  SelectionServer& operator=(const SelectionServer&) = delete;

  // Becomes the owner of CLIPBOARD; true once the server confirms it.
  bool TakeOwnership();

  // Serves requests until the selection is lost and every transfer under way
  // has finished, or the X connection breaks. Returns true in the first case.
  bool Run();

 private:
  struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, multiple, atom_pair, incr, utf8_string, text,
        text_plain_utf8, text_plain, probe;
  };
  // One INCR transfer: the requestor deletes the property, we write the next chunk.
  struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    const std::string* data;
    std::size_t offset;
    std::chrono::steady_clock::time_point last_activity;
  };

  xcb_atom_t Intern(const char* name);
  std::optional<xcb_timestamp_t> FetchServerTime();
  void HandleEvent(const xcb_generic_event_t& event);
  void OnSelectionRequest(const xcb_selection_request_event_t& request);
  void OnPropertyDeleted(xcb_window_t window, xcb_atom_t property);
  void OnError(const xcb_generic_error_t& error);
  // Puts `target` into `property` of `requestor`; false when it is not offered.
  bool Convert(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
  bool ConvertMultiple(xcb_window_t requestor, xcb_atom_t property);
  void SendData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                const std::string& data);
  const std::string& Latin1Text();
  void DropTransfers(xcb_window_t requestor);
  void DropStaleTransfers();
  void WatchRequestor(xcb_window_t requestor, bool watch);
  bool Done() const { return lost_ && transfers_.empty(); }

  xcb_connection_t* conn_;
  std::string text_;
  std::optional<std::string> latin1_;
  Atoms atoms_{};
  xcb_window_t window_ = XCB_NONE;
  xcb_timestamp_t owned_since_ = XCB_CURRENT_TIME;
  std::size_t chunk_size_ = 0;
  bool lost_ = false;
  std::vector<Transfer> transfers_;
};

namespace detail {
// UTF-8 to Latin-1 for the STRING target: code points above U+00FF and
// malformed bytes become '?'. ‹caf\xC3\xA9 \xE2\x82\xAC› -> ‹caf\xE9 ?›.
std::string Utf8ToLatin1(const std::string& utf8);
}  // namespace detail

}  // namespace tamberlo::clipboard_helper
