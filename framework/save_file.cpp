#include "framework/save_file.h"

#include <QSaveFile>

#include "framework/detail/qt_text.h"

namespace tamberlo::framework {

std::string SaveFile(const std::string& path, std::string_view bytes) {
  QSaveFile file(detail::ToQString(path));
  // Never fall back to writing the target in place.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return detail::ToUtf8(file.errorString());
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size) {
    std::string reason = detail::ToUtf8(file.errorString());
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return detail::ToUtf8(file.errorString());
  return {};
}

}  // namespace tamberlo::framework
