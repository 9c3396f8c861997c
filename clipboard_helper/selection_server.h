#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tamberlo::clipboard_helper {

// Owns the X11 CLIPBOARD selection and serves one UTF-8 text until another
// program takes the selection. Targets: UTF8_STRING, "text/plain;charset=utf-8"
// and "text/plain" get the bytes as given; STRING and TEXT get them as Latin-1,
// converted chunk by chunk as they go out; TARGETS, TIMESTAMP and MULTIPLE as
// ICCCM asks. Texts larger than one request go out in INCR chunks.
//
//   SelectionServer server(conn, list.Text(), std::chrono::seconds(30));
//   if (server.TakeOwnership(since)) server.Run();  // returns once the selection is lost
class SelectionServer {
 public:
  // Serves `text`, which must outlive the server. A reader that leaves an
  // INCR transfer untouched for `stall` is dropped.
  SelectionServer(xcb_connection_t* conn, std::string_view text, std::chrono::milliseconds stall);
  ~SelectionServer();
  SelectionServer(const SelectionServer&) = delete;
  SelectionServer& operator=(const SelectionServer&) = delete;

  // Becomes the owner of CLIPBOARD; true once the server confirms it. With
  // `since` (the server time at which the user asked for the text), the
  // server itself refuses the takeover when another program has taken the
  // clipboard since then, and its newer copy stays; without, from now.
  bool TakeOwnership(std::optional<xcb_timestamp_t> since);

  // Serves requests until the selection is lost and every transfer under way
  // has finished, or the X connection breaks. Returns true in the first case.
  bool Run();

 private:
  struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, multiple, atom_pair, incr, utf8_string, text,
        text_plain_utf8, text_plain, probe;
  };
  // One INCR transfer: the requestor deletes the property, we write the next
  // chunk. It holds no text of its own, only where it is in ours. A requestor
  // has one chunk in the server at a time, however many transfers a MULTIPLE
  // started: a deletion that finds another of its chunks outstanding waits
  // (`wanted`) until that transfer has ended.
  struct Transfer {
    xcb_atom_t type;
    bool latin1;
    std::size_t offset;
    std::chrono::steady_clock::time_point last_activity;
    bool chunk_outstanding = false;
    bool wanted = false;
  };
  using TransferKey = std::pair<xcb_window_t, xcb_atom_t>;  // requestor, property
  using Transfers = std::map<TransferKey, Transfer>;

  xcb_atom_t Intern(const char* name);
  std::optional<xcb_timestamp_t> FetchServerTime();
  xcb_window_t CurrentOwner();
  void HandleEvent(const xcb_generic_event_t& event);
  void OnSelectionRequest(const xcb_selection_request_event_t& request);
  void OnPropertyDeleted(xcb_window_t window, xcb_atom_t property);
  // Writes the next chunk of the transfer at `it`, or the empty one that ends
  // it once all is sent; then the requestor's next waiting transfer goes on.
  void SendNextChunk(Transfers::iterator it);
  bool HasChunkOutstanding(xcb_window_t requestor) const;
  void OnError(const xcb_generic_error_t& error);
  // Puts `target` into `property` of `requestor`; false when it is not offered.
  bool Convert(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
  bool ConvertMultiple(xcb_window_t requestor, xcb_atom_t property);
  void SendText(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, bool latin1);
  // The next piece of the text from `offset` on, at most one chunk; moves
  // `offset` past it.
  std::string_view NextChunk(bool latin1, std::size_t& offset);
  void DropTransfers(xcb_window_t requestor);
  void DropStaleTransfers();
  bool HasTransfers(xcb_window_t requestor) const;
  void WatchRequestor(xcb_window_t requestor, bool watch);
  bool Done() const { return lost_ && transfers_.empty(); }

  xcb_connection_t* conn_;
  std::string_view text_;
  std::chrono::milliseconds stall_;
  std::string latin1Chunk_;  // reused for every STRING chunk
  Atoms atoms_{};
  xcb_window_t window_ = XCB_NONE;
  xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
  std::size_t chunkSize_ = 0;
  bool lost_ = false;
  Transfers transfers_;
};

}  // namespace tamberlo::clipboard_helper
