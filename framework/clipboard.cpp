#include "framework/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "framework/detail/clipboard_helper.h"
#include "framework/detail/wayland_selection.h"
#include "os/list_pages.h"

namespace tamberlo::framework {

namespace {

bool g_refusesForTesting = false;
bool g_runsOutOfMemoryForTesting = false;
bool g_onlyWhileRunningForTesting = false;

const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

// Hands out the one buffer of a text, without a copy, for as long as the
// clipboard holds it; `owner` keeps the buffer alive.
// Qt's Wayland plugin answers a "text/plain" request through QMimeData::text(),
// a UTF-16 copy of the whole text and a UTF-8 copy of that; every other type
// gets the bytes themselves. There a list is offered as
// "text/plain;charset=utf-8" alone.
class TextMimeData final : public QMimeData {
 public:
  TextMimeData(std::shared_ptr<const void> owner, std::string_view text, bool isList, bool utf8Only)
      : owner_(std::move(owner)), text_(text), isList_(isList), utf8Only_(utf8Only) {}
  const void* owner() const { return owner_.get(); }
  std::size_t size() const { return text_.size(); }
  bool isList() const { return isList_; }

  QStringList formats() const override {
    if (utf8Only_) return {kPlainTextUtf8};
    return {kPlainText, kPlainTextUtf8};
  }
  bool hasFormat(const QString& mimeType) const override {
    return mimeType == kPlainTextUtf8 || (!utf8Only_ && mimeType == kPlainText);
  }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType /*type*/) const override {
    if (!hasFormat(mimeType)) return {};
    return QByteArray::fromRawData(text_.data(), static_cast<qsizetype>(text_.size()));
  }

 private:
  std::shared_ptr<const void> owner_;
  std::string_view text_;
  bool isList_;
  bool utf8Only_;
};

// Where the clipboard lives in another process, ownership is what counts; the
// in-process clipboard of the offscreen platform never reports it.
bool PlatformReportsOwnership() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

bool IsX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The display the helper can serve the list on: the one we run on.
std::optional<detail::HelperDisplay> HelperDisplayHere() {
  if (IsX11()) return detail::HelperDisplay::kX11;
  if (IsWayland()) return detail::HelperDisplay::kWayland;
  return std::nullopt;
}

// The list on the clipboard is Qt's, on a Wayland compositor that lets no
// other program keep it.
bool g_listLeavesWithUs = false;

const TextMimeData* OurMimeData() {
  if (QGuiApplication::instance() == nullptr) return nullptr;
  return dynamic_cast<const TextMimeData*>(QGuiApplication::clipboard()->mimeData());
}

bool StillOurs() {
  return !PlatformReportsOwnership() || QGuiApplication::clipboard()->ownsClipboard();
}

// Offers `text` through Qt; true once the clipboard holds it.
bool OfferThroughQt(std::shared_ptr<const void> owner, std::string_view text, bool isList) {
  if (g_runsOutOfMemoryForTesting) throw std::bad_alloc();
  if (g_refusesForTesting) return false;
  auto* data = new (std::nothrow) TextMimeData(owner, text, isList, isList && IsWayland());
  if (data == nullptr) return false;
  QGuiApplication::clipboard()->setMimeData(data);
  const TextMimeData* held = OurMimeData();
  return StillOurs() && held != nullptr && held->owner() == owner.get();
}

// The helper we started for the list now on the clipboard, if any.
detail::ClipboardHelper& Helper() {
  static detail::ClipboardHelper helper;
  return helper;
}

// Said once: the list will not outlive us, although the platform has a
// clipboard that could have kept it.
void SayHelperFailed(std::string_view why) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr,
               "tamberlo: tamberlo-clipboard %.*s; the list stays on the clipboard only while "
               "Tamberlo runs\n",
               static_cast<int>(why.size()), why.data());
}

// The list as our own Wayland selection, where the compositor lets no other
// program keep it: Qt's clipboard would write each paste in one blocking
// write on our main thread. Opened the first time a list needs it, closed
// before Qt's connection goes.
std::unique_ptr<detail::WaylandSelection>& OwnSelectionSlot() {
  static std::unique_ptr<detail::WaylandSelection> selection;
  return selection;
}

void CloseOwnSelection() { OwnSelectionSlot().reset(); }

// Said once: Qt's clipboard serves the list instead.
void SayOwnSelectionFailed(std::string_view why) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr,
               "tamberlo: cannot offer the list on Wayland ourselves (%.*s); Qt's clipboard "
               "serves it, and a slow paste holds up Tamberlo until it has all of it\n",
               static_cast<int>(why.size()), why.data());
}

detail::WaylandSelection* OwnSelection() {
  static bool opened = false;
  if (!opened && IsWayland()) {
    opened = true;
    std::string why;
    OwnSelectionSlot() = detail::WaylandSelection::Open(why);
    if (OwnSelectionSlot() != nullptr) {
      qAddPostRoutine(CloseOwnSelection);
    } else {
      SayOwnSelectionFailed(why);
    }
  }
  return OwnSelectionSlot().get();
}

// The one we opened, if any; never opens it.
detail::WaylandSelection* OpenedOwnSelection() { return OwnSelectionSlot().get(); }

}  // namespace

bool SetClipboardText(std::shared_ptr<const std::string> text) {
  if (QGuiApplication::instance() == nullptr || text == nullptr) return false;
  const std::string_view view(*text);
  return OfferThroughQt(std::move(text), view, false);
}

void SetClipboardRefusesForTesting(bool refuses) { g_refusesForTesting = refuses; }

void SetClipboardRunsOutOfMemoryForTesting(bool runsOut) { g_runsOutOfMemoryForTesting = runsOut; }

void SetClipboardKeepsListOnlyWhileRunningForTesting(bool onlyWhileRunning) {
  g_onlyWhileRunningForTesting = onlyWhileRunning;
}

ClipboardMoment ClipboardMomentNow() {
  if (QGuiApplication::instance() == nullptr || !IsX11()) return {};
  return ClipboardMoment{detail::X11ServerTime()};
}

bool PutListOnClipboard(int list, ClipboardMoment askedAt) {
  if (QGuiApplication::instance() == nullptr || list < 0) return false;
  g_listLeavesWithUs = g_onlyWhileRunningForTesting;
  const std::optional<detail::HelperDisplay> display =
      g_onlyWhileRunningForTesting ? std::nullopt : HelperDisplayHere();
  if (display && !g_refusesForTesting && !g_runsOutOfMemoryForTesting) {
    switch (Helper().Start(list, askedAt.serverTime, *display)) {
      case detail::HelperStart::kServing:
        return true;
      case detail::HelperStart::kNewerCopy:
        return false;
      case detail::HelperStart::kNoDataControl:
        // Not a failure of ours: the dialog tells the user what it means.
        g_listLeavesWithUs = true;
        break;
      case detail::HelperStart::kMissing:
        SayHelperFailed("is missing");
        break;
      case detail::HelperStart::kFailed:
        SayHelperFailed("did not take the clipboard");
        break;
    }
  }
  std::optional<os::SealedList> mapped = os::SealedList::Map(list);
  if (!mapped) return false;
  auto shared = std::make_shared<const os::SealedList>(std::move(*mapped));
  // On Wayland, whatever kept the helper from serving it.
  if (IsWayland() && !g_onlyWhileRunningForTesting) {
    if (detail::WaylandSelection* own = OwnSelection()) {
      if (own->Offer(shared)) return true;
      SayOwnSelectionFailed("the compositor did not take it");
    }
  }
  const std::string_view text = shared->Text();
  return OfferThroughQt(std::move(shared), text, true);
}

bool ClipboardListLeavesWithUs() {
  if (!g_listLeavesWithUs) return false;
  const detail::WaylandSelection* own = OpenedOwnSelection();
  return (own != nullptr && own->Offering()) || ClipboardListBytes() != 0;
}

std::size_t ClipboardListBytes() {
  if (const std::size_t bytes = Helper().ListBytes(); bytes != 0) return bytes;
  if (const detail::WaylandSelection* own = OpenedOwnSelection()) {
    if (const std::size_t bytes = own->ListBytes(); bytes != 0) return bytes;
  }
  const TextMimeData* data = OurMimeData();
  return data != nullptr && data->isList() && StillOurs() ? data->size() : 0;
}

void TakeListOffClipboard() {
  Helper().End();
  if (detail::WaylandSelection* own = OpenedOwnSelection()) own->Withdraw();
  const TextMimeData* data = OurMimeData();
  if (data != nullptr && data->isList() && StillOurs()) QGuiApplication::clipboard()->clear();
}

}  // namespace tamberlo::framework
