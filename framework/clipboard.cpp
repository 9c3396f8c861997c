#include "framework/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <new>

namespace tamberlo::framework {

namespace {

bool g_refusesForTesting = false;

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

bool ClipboardHolds(const std::shared_ptr<const std::string>& text) {
  if (PlatformReportsOwnership() && !QGuiApplication::clipboard()->ownsClipboard()) return false;
  const TextMimeData* data = OurMimeData();
  return data != nullptr && data->text() == text;
}

}  // namespace

bool SetClipboardText(std::shared_ptr<const std::string> text) {
  if (QGuiApplication::instance() == nullptr || text == nullptr) return false;
  if (!g_refusesForTesting) {
    QMimeData* data = new (std::nothrow) TextMimeData(text);
    if (data == nullptr) return false;
    QGuiApplication::clipboard()->setMimeData(data);
  }
  return ClipboardHolds(text);
}

void SetClipboardRefusesForTesting(bool refuses) { g_refusesForTesting = refuses; }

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
