#include "clipboard_helper/selection_server.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "os/text_chunks.h"

namespace tamberlo::clipboard_helper {

namespace {

using Clock = std::chrono::steady_clock;

// How often stalled transfers are looked for while some are under way.
constexpr std::chrono::milliseconds kStallCheck{1000};

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

std::uint32_t Length32(std::size_t n) { return static_cast<std::uint32_t>(n); }

}  // namespace

SelectionServer::SelectionServer(xcb_connection_t* conn, std::string_view text,
                                 std::chrono::milliseconds stall)
    : conn_(conn), text_(text), stall_(stall) {
  atoms_ = Atoms{
      .clipboard = Intern("CLIPBOARD"),
      .targets = Intern("TARGETS"),
      .timestamp = Intern("TIMESTAMP"),
      .multiple = Intern("MULTIPLE"),
      .atom_pair = Intern("ATOM_PAIR"),
      .incr = Intern("INCR"),
      .utf8_string = Intern("UTF8_STRING"),
      .text = Intern("TEXT"),
      .text_plain_utf8 = Intern("text/plain;charset=utf-8"),
      .text_plain = Intern("text/plain"),
      .probe = Intern("_TAMBERLO_CLIPBOARD_TIME"),
  };

  const std::size_t max_request = std::size_t{xcb_get_maximum_request_length(conn_)} * 4;
  chunkSize_ = os::TextChunkSize(max_request);

  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
  window_ = xcb_generate_id(conn_);
  const std::uint32_t event_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                    &event_mask);
  constexpr std::string_view kName = "tamberlo-clipboard";
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      Length32(kName.size()), kName.data());
  // Lets tools tell which process keeps the clipboard.
  const auto pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, Intern("_NET_WM_PID"),
                      XCB_ATOM_CARDINAL, 32, 1, &pid);
}

SelectionServer::~SelectionServer() {
  if (!xcb_connection_has_error(conn_)) {
    xcb_destroy_window(conn_, window_);
    xcb_flush(conn_);
  }
}

xcb_atom_t SelectionServer::Intern(const char* name) {
  const auto length = static_cast<std::uint16_t>(std::strlen(name));
  XcbPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, length, name), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

// ICCCM wants a real timestamp for the ownership: an empty append to our own
// window makes the server send one back in a PropertyNotify.
std::optional<xcb_timestamp_t> SelectionServer::FetchServerTime() {
  xcb_change_property(conn_, XCB_PROP_MODE_APPEND, window_, atoms_.probe, XCB_ATOM_STRING, 8, 0,
                      nullptr);
  xcb_flush(conn_);
  while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(conn_)}) {
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
    const auto& notify = *reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
    if (notify.window == window_ && notify.atom == atoms_.probe) return notify.time;
  }
  return std::nullopt;
}

xcb_window_t SelectionServer::CurrentOwner() {
  XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      conn_, xcb_get_selection_owner(conn_, atoms_.clipboard), nullptr));
  return owner ? owner->owner : XCB_NONE;
}

bool SelectionServer::TakeOwnership(std::optional<xcb_timestamp_t> since) {
  if (xcb_connection_has_error(conn_) || atoms_.clipboard == XCB_NONE) return false;
  if (since) {
    ownedSince_ = *since;
  } else {
    const std::optional<xcb_timestamp_t> now = FetchServerTime();
    if (!now) return false;
    ownedSince_ = *now;
  }
  // ICCCM: the server ignores an ownership older than the selection's last
  // change, so a copy made after `since` is never overwritten.
  xcb_set_selection_owner(conn_, window_, atoms_.clipboard, ownedSince_);
  return CurrentOwner() == window_;
}

bool SelectionServer::Run() {
  const int fd = xcb_get_file_descriptor(conn_);
  while (!Done()) {
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(conn_)}) HandleEvent(*event);
    xcb_flush(conn_);
    // A vanished server (or a broken socket) ends us: nobody is left to serve.
    if (xcb_connection_has_error(conn_)) return false;
    if (Done()) break;
    // The flush may have read events into xcb's queue, where poll cannot see them.
    if (XcbPtr<xcb_generic_event_t> queued{xcb_poll_for_queued_event(conn_)}) {
      HandleEvent(*queued);
      continue;
    }

    pollfd pfd{.fd = fd, .events = POLLIN, .revents = 0};
    const int timeout_ms =
        transfers_.empty() ? -1 : static_cast<int>(std::min(kStallCheck, stall_).count());
    if (poll(&pfd, 1, timeout_ms) < 0 && errno != EINTR) return false;
    DropStaleTransfers();
  }
  return true;
}

void SelectionServer::HandleEvent(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7f) {
    case 0:
      OnError(reinterpret_cast<const xcb_generic_error_t&>(event));
      break;
    case XCB_SELECTION_REQUEST:
      OnSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
      break;
    case XCB_SELECTION_CLEAR: {
      const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
      if (clear.selection == atoms_.clipboard) lost_ = true;
      break;
    }
    case XCB_DESTROY_NOTIFY:
      DropTransfers(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (notify.state == XCB_PROPERTY_DELETE) OnPropertyDeleted(notify.window, notify.atom);
      break;
    }
    default:
      break;
  }
}

void SelectionServer::OnSelectionRequest(const xcb_selection_request_event_t& request) {
  // Obsolete requestors leave the property out and mean the target's name.
  const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
  bool served = !lost_ && request.selection == atoms_.clipboard &&
                (request.time == XCB_CURRENT_TIME || request.time >= ownedSince_);
  if (served) {
    served = request.target == atoms_.multiple
                 ? request.property != XCB_NONE && ConvertMultiple(request.requestor, property)
                 : Convert(request.requestor, property, request.target);
  }

  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = served ? property : XCB_NONE;
  xcb_send_event(conn_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
}

bool SelectionServer::Convert(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
  if (target == atoms_.targets) {
    const xcb_atom_t offered[] = {
        atoms_.targets,         atoms_.timestamp,  atoms_.multiple, atoms_.utf8_string,
        atoms_.text_plain_utf8, atoms_.text_plain, XCB_ATOM_STRING, atoms_.text};
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                        Length32(std::size(offered)), offered);
    return true;
  }
  if (target == atoms_.timestamp) {
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                        &ownedSince_);
    return true;
  }
  if (target == atoms_.utf8_string || target == atoms_.text_plain_utf8 ||
      target == atoms_.text_plain) {
    SendText(requestor, property, target, false);
    return true;
  }
  if (target == XCB_ATOM_STRING || target == atoms_.text) {
    SendText(requestor, property, XCB_ATOM_STRING, true);
    return true;
  }
  return false;
}

// MULTIPLE: the property holds (target, property) pairs; a pair we cannot
// convert gets its target replaced by None.
bool SelectionServer::ConvertMultiple(xcb_window_t requestor, xcb_atom_t property) {
  XcbPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(conn_,
                             xcb_get_property(conn_, 0, requestor, property, atoms_.atom_pair, 0,
                                              std::numeric_limits<std::uint32_t>::max() / 4),
                             nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* begin = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
  std::vector<xcb_atom_t> pairs(begin, begin + count - count % 2);
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    // A pair without a property has nowhere to put the text, and a transfer
    // started into None would never see its property deleted.
    const bool refused = pairs[i] == atoms_.multiple || pairs[i + 1] == XCB_NONE;
    if (refused || !Convert(requestor, pairs[i + 1], pairs[i])) pairs[i] = XCB_NONE;
  }
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.atom_pair, 32,
                      Length32(pairs.size()), pairs.data());
  return true;
}

void SelectionServer::SendText(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                               bool latin1) {
  if (text_.size() <= chunkSize_) {
    std::size_t offset = 0;
    const std::string_view chunk = NextChunk(latin1, offset);
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                        Length32(chunk.size()), chunk.data());
    return;
  }
  // A new request for the same property supersedes one still under way.
  const TransferKey key{requestor, property};
  transfers_.erase(key);
  // Before INCR appears, or we could miss its deletion; once per requestor,
  // however many pairs of a MULTIPLE it asks for.
  if (!HasTransfers(requestor)) WatchRequestor(requestor, true);
  const std::uint32_t lower_bound = os::TextSizeLowerBound(text_.size(), latin1);
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.incr, 32, 1,
                      &lower_bound);
  transfers_.insert_or_assign(key, Transfer{type, latin1, 0, Clock::now()});
}

std::string_view SelectionServer::NextChunk(bool latin1, std::size_t& offset) {
  return os::NextTextChunk(text_, latin1, chunkSize_, offset, latin1Chunk_);
}

void SelectionServer::OnPropertyDeleted(xcb_window_t window, xcb_atom_t property) {
  const auto it = transfers_.find(TransferKey{window, property});
  if (it == transfers_.end()) return;
  it->second.chunk_outstanding = false;
  it->second.last_activity = Clock::now();
  // One chunk per requestor in the server at a time: a MULTIPLE of a thousand
  // pairs would otherwise make the X server hold a thousand chunks.
  if (HasChunkOutstanding(window)) {
    it->second.wanted = true;
    return;
  }
  SendNextChunk(it);
}

void SelectionServer::SendNextChunk(Transfers::iterator it) {
  const xcb_window_t window = it->first.first;
  Transfer& transfer = it->second;
  const bool finished = transfer.offset >= text_.size();
  // The zero-length chunk after the last one tells the requestor it has everything.
  const std::string_view chunk =
      finished ? std::string_view() : NextChunk(transfer.latin1, transfer.offset);
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window, it->first.second, transfer.type, 8,
                      Length32(chunk.size()), chunk.data());
  transfer.wanted = false;
  if (!finished) {
    transfer.chunk_outstanding = true;
    transfer.last_activity = Clock::now();
    return;
  }
  transfers_.erase(it);
  const auto next = std::find_if(
      transfers_.lower_bound(TransferKey{window, 0}), transfers_.end(),
      [&](const auto& entry) { return entry.first.first != window || entry.second.wanted; });
  if (next != transfers_.end() && next->first.first == window) {
    SendNextChunk(next);
  } else if (!HasTransfers(window)) {
    WatchRequestor(window, false);
  }
}

bool SelectionServer::HasChunkOutstanding(xcb_window_t requestor) const {
  for (auto it = transfers_.lower_bound(TransferKey{requestor, 0});
       it != transfers_.end() && it->first.first == requestor; ++it) {
    if (it->second.chunk_outstanding) return true;
  }
  return false;
}

// Requests to a requestor's window fail once it is destroyed; its transfers
// are then over.
void SelectionServer::OnError(const xcb_generic_error_t& error) {
  if (error.error_code == XCB_WINDOW) DropTransfers(error.resource_id);
}

bool SelectionServer::HasTransfers(xcb_window_t requestor) const {
  const auto it = transfers_.lower_bound(TransferKey{requestor, 0});
  return it != transfers_.end() && it->first.first == requestor;
}

void SelectionServer::DropTransfers(xcb_window_t requestor) {
  const auto begin = transfers_.lower_bound(TransferKey{requestor, 0});
  auto end = begin;
  while (end != transfers_.end() && end->first.first == requestor) ++end;
  if (begin == end) return;
  transfers_.erase(begin, end);
  WatchRequestor(requestor, false);
}

// A reader that stops mid-transfer must not keep us alive forever once we
// have lost the selection. A requestor counts as stalled when none of its
// transfers has moved for the deadline: those waiting their turn behind a
// moving one are not stalled.
void SelectionServer::DropStaleTransfers() {
  const auto now = Clock::now();
  std::map<xcb_window_t, Clock::time_point> last_moved;
  for (const auto& [key, transfer] : transfers_) {
    auto& latest = last_moved[key.first];
    latest = std::max(latest, transfer.last_activity);
  }
  for (const auto& [requestor, latest] : last_moved) {
    if (now - latest > stall_) DropTransfers(requestor);
  }
}

void SelectionServer::WatchRequestor(xcb_window_t requestor, bool watch) {
  // Its destruction ends its transfers at once, rather than at the stall deadline.
  const std::uint32_t mask = watch
                                 ? XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
                                 : XCB_EVENT_MASK_NO_EVENT;
  xcb_change_window_attributes(conn_, requestor, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace tamberlo::clipboard_helper
