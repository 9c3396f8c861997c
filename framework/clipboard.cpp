#include "framework/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tamberlo::framework {

namespace {

bool g_refusesForTesting = false;

// Qt serves "text/plain" to X11 as UTF8_STRING, STRING and TEXT, from these
// very bytes.
const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

// Where the clipboard lives in another process, ownership is what counts; the
// in-process clipboard of the offscreen platform never reports it.
bool PlatformReportsOwnership() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

bool ClipboardHolds(const QByteArray& bytes) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (PlatformReportsOwnership() && !clipboard->ownsClipboard()) return false;
  const QMimeData* data = clipboard->mimeData();
  return data != nullptr && data->hasFormat(kPlainText) && data->data(kPlainText) == bytes;
}

}  // namespace

bool SetClipboardText(std::string_view text) {
  if (QGuiApplication::instance() == nullptr) return false;
  // One copy into Qt, shared by both formats; no UTF-16 round trip.
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  if (!g_refusesForTesting) {
    auto* data = new QMimeData;
    data->setData(kPlainText, bytes);
    data->setData(kPlainTextUtf8, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
  }
  return ClipboardHolds(bytes);
}

void SetClipboardRefusesForTesting(bool refuses) { g_refusesForTesting = refuses; }

bool OwnsClipboardText() {
  if (QGuiApplication::instance() == nullptr || !PlatformReportsOwnership()) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->ownsClipboard()) return false;
  const QMimeData* data = clipboard->mimeData();
  return data != nullptr && data->hasFormat(kPlainTextUtf8);
}

std::string OwnedClipboardText() {
  if (!OwnsClipboardText()) return {};
  const QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(kPlainText);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tamberlo::framework
