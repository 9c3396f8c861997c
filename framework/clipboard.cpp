#include "framework/clipboard.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "os/latin1.h"

namespace tamberlo::framework {

namespace {

bool g_refusesForTesting = false;
bool g_runsOutOfMemoryForTesting = false;

// Qt serves "text/plain" to X11 as UTF8_STRING, STRING and TEXT.
const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

// Hands out the one buffer of the list, without a copy, for as long as the
// clipboard holds it.
class TextMimeData final : public QMimeData {
 public:
  explicit TextMimeData(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}
  const std::shared_ptr<const std::string>& text() const { return text_; }

  QStringList formats() const override { return {kPlainText, kPlainTextUtf8}; }
  bool hasFormat(const QString& mimeType) const override {
    return mimeType == kPlainText || mimeType == kPlainTextUtf8;
  }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType /*type*/) const override {
    if (!hasFormat(mimeType)) return {};
    return QByteArray::fromRawData(text_->data(), static_cast<qsizetype>(text_->size()));
  }

 private:
  std::shared_ptr<const std::string> text_;
};

// Where the clipboard lives in another process, ownership is what counts; the
// in-process clipboard of the offscreen platform never reports it.
bool PlatformReportsOwnership() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

const TextMimeData* OurMimeData() {
  if (QGuiApplication::instance() == nullptr) return nullptr;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return dynamic_cast<const TextMimeData*>(clipboard->mimeData());
}

// The text requests of X11 for our list, answered here from its one buffer:
// Qt would answer STRING and TEXT through a whole UTF-16 copy and a whole
// Latin-1 copy, and its INCR transfers would read a buffer that a new Create
// List may already have freed. Each transfer holds the text it sends.
// TARGETS and TIMESTAMP stay with Qt; MULTIPLE is ours, for its text pairs.
class TextRequestServer final : public QAbstractNativeEventFilter {
 public:
  static void EnsureInstalled() {
    static TextRequestServer* server = Install();
    (void)server;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
      case XCB_SELECTION_REQUEST:
        return OnSelectionRequest(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
      case XCB_PROPERTY_NOTIFY: {
        const auto& notify = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify.state == XCB_PROPERTY_DELETE) OnPropertyDeleted(notify.window, notify.atom);
        return false;  // Qt's own transfers watch these too
      }
      case XCB_DESTROY_NOTIFY:
        DropTransfers(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return false;
      case 0: {
        // A requestor destroyed before we could watch it sends no DestroyNotify:
        // our writes to its window fail instead. Qt still reports the error.
        const auto& error = *reinterpret_cast<const xcb_generic_error_t*>(event);
        if (error.error_code == XCB_WINDOW) DropTransfers(error.resource_id);
        return false;
      }
      default:
        return false;
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  // A reader that leaves a transfer untouched this long is dropped, and with
  // it the list it held.
  static constexpr auto kStall = std::chrono::seconds(30);

  struct Transfer {
    std::shared_ptr<const std::string> text;
    xcb_atom_t type;
    bool latin1;
    std::size_t offset;
    Clock::time_point lastActivity;
    // One chunk per requestor in the server at a time: a deletion that finds
    // another of its chunks outstanding waits until that transfer has ended.
    bool chunkOutstanding = false;
    bool wanted = false;
  };
  using TransferKey = std::pair<xcb_window_t, xcb_atom_t>;

  static TextRequestServer* Install() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    auto* server = new TextRequestServer(x11->connection());
    qGuiApp->installNativeEventFilter(server);
    return server;
  }

  explicit TextRequestServer(xcb_connection_t* conn) : conn_(conn) {
    clipboard_ = Intern("CLIPBOARD");
    incr_ = Intern("INCR");
    utf8String_ = Intern("UTF8_STRING");
    textAtom_ = Intern("TEXT");
    plainUtf8_ = Intern("text/plain;charset=utf-8");
    plain_ = Intern("text/plain");
    targets_ = Intern("TARGETS");
    multiple_ = Intern("MULTIPLE");
    atomPair_ = Intern("ATOM_PAIR");
    const std::size_t maxRequest = std::size_t{xcb_get_maximum_request_length(conn_)} * 4;
    chunkSize_ = os::TextChunkSize(maxRequest);
    QObject::connect(&stallCheck_, &QTimer::timeout, [this] { DropStalledTransfers(); });
    stallCheck_.setInterval(1000);
  }

  xcb_atom_t Intern(const char* name) {
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, length, name), nullptr), &std::free);
    return reply ? reply->atom : XCB_NONE;
  }

  bool IsTextTarget(xcb_atom_t target) const;
  bool OnSelectionRequest(const xcb_selection_request_event_t& request);
  void ConvertText(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target,
                   std::shared_ptr<const std::string> text);
  bool ConvertMultiple(xcb_window_t requestor, xcb_atom_t property,
                       const std::shared_ptr<const std::string>& text);
  void SendChunk(xcb_window_t requestor, xcb_atom_t property, Transfer& transfer);
  void OnPropertyDeleted(xcb_window_t window, xcb_atom_t property);
  // Writes the next chunk of the transfer at `it`, or the empty one that ends
  // it; then the requestor's next waiting transfer goes on.
  void SendNextChunk(std::map<TransferKey, Transfer>::iterator it);
  bool HasChunkOutstanding(xcb_window_t requestor) const;
  void DropStalledTransfers();
  void DropTransfers(xcb_window_t requestor) {
    std::erase_if(transfers_, [&](const auto& entry) { return entry.first.first == requestor; });
    if (transfers_.empty()) stallCheck_.stop();
  }
  void Watch(xcb_window_t requestor, bool watch) {
    // Its destruction ends its transfers at once, rather than at the stall deadline.
    const std::uint32_t mask =
        watch ? XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
              : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(conn_, requestor, XCB_CW_EVENT_MASK, &mask);
  }

  xcb_connection_t* conn_;
  xcb_atom_t clipboard_ = XCB_NONE, incr_ = XCB_NONE, utf8String_ = XCB_NONE, textAtom_ = XCB_NONE,
             plainUtf8_ = XCB_NONE, plain_ = XCB_NONE, targets_ = XCB_NONE, multiple_ = XCB_NONE,
             atomPair_ = XCB_NONE;
  std::size_t chunkSize_ = 0;
  std::string latin1Chunk_;  // reused for every STRING chunk
  std::map<TransferKey, Transfer> transfers_;
  QTimer stallCheck_;
};

bool ClipboardHolds(const std::shared_ptr<const std::string>& text) {
  if (PlatformReportsOwnership() && !QGuiApplication::clipboard()->ownsClipboard()) return false;
  const TextMimeData* data = OurMimeData();
  return data != nullptr && data->text() == text;
}

bool TextRequestServer::IsTextTarget(xcb_atom_t target) const {
  return target == XCB_ATOM_STRING || target == textAtom_ || target == utf8String_ ||
         target == plainUtf8_ || target == plain_;
}

// MULTIPLE goes through here too, so that none of its text pairs reaches Qt.
bool TextRequestServer::OnSelectionRequest(const xcb_selection_request_event_t& request) {
  const bool multiple = request.target == multiple_;
  if (request.selection != clipboard_ || (!multiple && !IsTextTarget(request.target))) {
    return false;
  }
  const TextMimeData* data = OurMimeData();
  if (data == nullptr || !QGuiApplication::clipboard()->ownsClipboard()) return false;

  // Obsolete requestors leave the property out and mean the target's name.
  const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
  bool served = true;
  if (multiple) {
    served = request.property != XCB_NONE &&
             ConvertMultiple(request.requestor, request.property, data->text());
  } else {
    ConvertText(request.requestor, property, request.target, data->text());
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
  xcb_flush(conn_);
  return true;
}

void TextRequestServer::ConvertText(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target,
                                    std::shared_ptr<const std::string> text) {
  const bool latin1 = target == XCB_ATOM_STRING || target == textAtom_;
  const xcb_atom_t type = latin1 ? xcb_atom_t{XCB_ATOM_STRING} : target;
  Transfer transfer{std::move(text), type, latin1, 0, Clock::now()};
  if (transfer.text->size() <= chunkSize_) {
    SendChunk(requestor, property, transfer);
    return;
  }
  // Before INCR appears, or we could miss its deletion.
  Watch(requestor, true);
  const std::uint32_t lowerBound = os::TextSizeLowerBound(transfer.text->size(), latin1);
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &lowerBound);
  // A new request for the same property supersedes one still under way.
  transfers_.insert_or_assign(TransferKey{requestor, property}, std::move(transfer));
  stallCheck_.start();
}

// The property holds (target, property) pairs. Text pairs are served; TARGETS
// lists ours; any other pair (TIMESTAMP, which Qt keeps, included) gets its
// target replaced by None, as ICCCM allows.
bool TextRequestServer::ConvertMultiple(xcb_window_t requestor, xcb_atom_t property,
                                        const std::shared_ptr<const std::string>& text) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(conn_,
                             xcb_get_property(conn_, 0, requestor, property, atomPair_, 0,
                                              std::numeric_limits<std::uint32_t>::max() / 4),
                             nullptr),
      &std::free);
  if (!reply || reply->format != 32) return false;
  const auto* begin = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
  std::vector<xcb_atom_t> pairs(begin, begin + count - count % 2);
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    if (pairs[i + 1] == XCB_NONE) {
      // Nowhere to put it; a transfer into None would never be taken.
      pairs[i] = XCB_NONE;
    } else if (IsTextTarget(pairs[i])) {
      ConvertText(requestor, pairs[i + 1], pairs[i], text);
    } else if (pairs[i] == targets_) {
      const xcb_atom_t offered[] = {targets_, multiple_,       utf8String_, plainUtf8_,
                                    plain_,   XCB_ATOM_STRING, textAtom_};
      xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, pairs[i + 1], XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(std::size(offered)), offered);
    } else {
      pairs[i] = XCB_NONE;
    }
  }
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, atomPair_, 32,
                      static_cast<std::uint32_t>(pairs.size()), pairs.data());
  return true;
}

// The next chunk from the transfer's offset on; past the end, the empty
// chunk that tells an INCR reader it has everything.
void TextRequestServer::SendChunk(xcb_window_t requestor, xcb_atom_t property, Transfer& transfer) {
  const std::string_view chunk =
      os::NextTextChunk(*transfer.text, transfer.latin1, chunkSize_, transfer.offset, latin1Chunk_);
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, requestor, property, transfer.type, 8,
                      static_cast<std::uint32_t>(chunk.size()), chunk.data());
}

void TextRequestServer::OnPropertyDeleted(xcb_window_t window, xcb_atom_t property) {
  const auto it = transfers_.find(TransferKey{window, property});
  if (it == transfers_.end()) return;
  it->second.chunkOutstanding = false;
  it->second.lastActivity = Clock::now();
  // A MULTIPLE of a thousand pairs would otherwise make the X server hold a
  // thousand chunks.
  if (HasChunkOutstanding(window)) {
    it->second.wanted = true;
    return;
  }
  SendNextChunk(it);
  xcb_flush(conn_);
}

void TextRequestServer::SendNextChunk(std::map<TransferKey, Transfer>::iterator it) {
  const xcb_window_t window = it->first.first;
  const bool finished = it->second.offset >= it->second.text->size();
  SendChunk(window, it->first.second, it->second);
  it->second.wanted = false;
  if (!finished) {
    it->second.chunkOutstanding = true;
    it->second.lastActivity = Clock::now();
    return;
  }
  transfers_.erase(it);
  const auto next = std::find_if(
      transfers_.lower_bound(TransferKey{window, 0}), transfers_.end(),
      [&](const auto& entry) { return entry.first.first != window || entry.second.wanted; });
  if (next != transfers_.end() && next->first.first == window) {
    SendNextChunk(next);
    return;
  }
  const auto same = transfers_.lower_bound(TransferKey{window, 0});
  if (same == transfers_.end() || same->first.first != window) Watch(window, false);
  if (transfers_.empty()) stallCheck_.stop();
}

bool TextRequestServer::HasChunkOutstanding(xcb_window_t requestor) const {
  for (auto it = transfers_.lower_bound(TransferKey{requestor, 0});
       it != transfers_.end() && it->first.first == requestor; ++it) {
    if (it->second.chunkOutstanding) return true;
  }
  return false;
}

// A requestor counts as stalled when none of its transfers has moved for the
// deadline: those waiting their turn behind a moving one are not stalled.
void TextRequestServer::DropStalledTransfers() {
  const auto now = Clock::now();
  std::map<xcb_window_t, Clock::time_point> lastMoved;
  for (const auto& [key, transfer] : transfers_) {
    auto& latest = lastMoved[key.first];
    latest = std::max(latest, transfer.lastActivity);
  }
  for (const auto& [requestor, latest] : lastMoved) {
    if (now - latest > kStall) DropTransfers(requestor);
  }
}

}  // namespace

bool SetClipboardText(std::shared_ptr<const std::string> text) {
  if (QGuiApplication::instance() == nullptr || text == nullptr) return false;
  if (g_runsOutOfMemoryForTesting) throw std::bad_alloc();
  if (!g_refusesForTesting) {
    QMimeData* data = new (std::nothrow) TextMimeData(text);
    if (data == nullptr) return false;
    QGuiApplication::clipboard()->setMimeData(data);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      TextRequestServer::EnsureInstalled();
    }
  }
  return ClipboardHolds(text);
}

void SetClipboardRefusesForTesting(bool refuses) { g_refusesForTesting = refuses; }

void SetClipboardRunsOutOfMemoryForTesting(bool runsOut) { g_runsOutOfMemoryForTesting = runsOut; }

bool OwnsClipboardText() {
  if (QGuiApplication::instance() == nullptr || !PlatformReportsOwnership()) return false;
  return QGuiApplication::clipboard()->ownsClipboard() && OurMimeData() != nullptr;
}

std::shared_ptr<const std::string> OwnedClipboardText() {
  if (!OwnsClipboardText()) return nullptr;
  return OurMimeData()->text();
}

void ReleaseClipboardText() {
  if (OurMimeData() == nullptr) return;
  if (PlatformReportsOwnership() && !QGuiApplication::clipboard()->ownsClipboard()) return;
  QGuiApplication::clipboard()->clear();
}

}  // namespace tamberlo::framework
